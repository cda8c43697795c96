// Build tool: turns a readable UTF-8 template file into a C++ header of
// typed template constants holding GBK byte strings, so the templates stay
// editable text while the compiler writes GBK, and every call that fills a
// template is checked against its placeholders when it is compiled.
//
// Template file format:
//   @# a comment line, ignored
//   @@ kName       starts the template kName; its text is every following
//                  line up to the next @@ line, each line ending with LF
//   @@ kName -     the same, without the LF after its last line
// Trailing blanks and empty lines inside a template are part of it.
//
// Inside a text, @{A@|B@} is a variant: scripts for Python 2 get A, scripts
// for Python 3 get B. Both texts of a template must have the same
// placeholders (%s text, %u unsigned, %d signed; %% is a percent sign).
//
// Each template becomes `inline constexpr Template<kinds...> kName(...)`
// with one text, or with the Python 2 and the Python 3 text when they
// differ.
//
// Usage: embed_templates INPUT.txt NAMESPACE OUTPUT.h
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Template {
  std::string name;
  bool dropLastLineFeed = false;
  std::string text;
  int line = 0;
};

// The two texts of a template: index 0 for Python 2, 1 for Python 3.
struct Flavours {
  std::string text[2];
};

// Splits the variants of a text; false for a marker out of place.
bool SplitVariants(const std::string& text, Flavours* out) {
  int inside = -1;  // -1 outside a variant, else the flavour being read
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '@' && (next == '{' || next == '|' || next == '}')) {
      const bool opens = next == '{';
      const bool switches = next == '|';
      if (opens ? inside != -1 : switches ? inside != 0 : inside != 1) {
        return false;
      }
      inside = opens ? 0 : switches ? 1 : -1;
      ++i;
      continue;
    }
    if (inside != 1) out->text[0] += c;
    if (inside != 0) out->text[1] += c;
  }
  return inside == -1;
}

// The placeholder kinds of a text in order, as the stream reads it: %% is
// a percent sign and any other % is text.
std::string PlaceholderKinds(const std::string& text) {
  std::string kinds;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    const char next = text[i + 1];
    if (next == 's' || next == 'u' || next == 'd') kinds += next;
    if (next == '%' || next == 's' || next == 'u' || next == 'd') ++i;
  }
  return kinds;
}

std::string TemplateType(const std::string& kinds) {
  std::string type = "Template<";
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) type += ", ";
    type += '\'';
    type += kinds[i];
    type += '\'';
  }
  return type + ">";
}

bool ToGbk(const std::string& utf8, std::string* gbk) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = utf8;
  std::vector<char> out(in.size() * 2 + 16);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return false;
  gbk->assign(out.data(), out.size() - outLeft);
  return true;
}

std::string Escape(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n\"\n    \"";
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      // Octal escapes of three digits never swallow a following digit.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out;
}

// Reads the template file; false after printing where it is malformed.
bool ReadTemplates(const char* path, std::vector<Template>* templates) {
  std::ifstream input(path, std::ios::binary);
  if (!input) {
    std::cerr << path << ": cannot open\n";
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(input, line)) {
    ++lineNo;
    if (line.rfind("@#", 0) == 0) continue;
    if (line.rfind("@@", 0) == 0) {
      std::istringstream words(line.substr(2));
      Template t;
      std::string flag;
      words >> t.name >> flag;
      if (t.name.empty() || (!flag.empty() && flag != "-")) {
        std::cerr << path << ":" << lineNo << ": bad template marker\n";
        return false;
      }
      t.dropLastLineFeed = flag == "-";
      t.line = lineNo;
      templates->push_back(t);
      continue;
    }
    if (templates->empty()) {
      if (line.empty()) continue;
      std::cerr << path << ":" << lineNo
                << ": text before the first template\n";
      return false;
    }
    templates->back().text += line + "\n";
  }
  return true;
}

// One typed constant; false after printing what is wrong with the template.
bool EmitTemplate(const char* path, Template t, std::ostream& out) {
  if (t.dropLastLineFeed && !t.text.empty()) t.text.pop_back();
  const std::string where =
      std::string(path) + ":" + std::to_string(t.line) + ": " + t.name;
  Flavours utf8;
  if (!SplitVariants(t.text, &utf8)) {
    std::cerr << where << " has a variant marker out of place\n";
    return false;
  }
  Flavours gbk;
  for (int f = 0; f < 2; ++f) {
    if (!ToGbk(utf8.text[f], &gbk.text[f])) {
      std::cerr << where << " is not UTF-8 text that GBK can hold\n";
      return false;
    }
  }
  const std::string kinds = PlaceholderKinds(gbk.text[0]);
  if (PlaceholderKinds(gbk.text[1]) != kinds) {
    std::cerr << where << " has other placeholders in its Python 3 text\n";
    return false;
  }
  out << "inline constexpr " << TemplateType(kinds) << " " << t.name
      << "(\n    \"" << Escape(gbk.text[0]) << "\"";
  if (gbk.text[1] != gbk.text[0]) {
    out << ",\n    \"" << Escape(gbk.text[1]) << "\"";
  }
  out << ");\n\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_templates INPUT.txt NAMESPACE OUTPUT.h\n";
    return 2;
  }
  std::vector<Template> templates;
  if (!ReadTemplates(argv[1], &templates)) return 1;

  std::ostringstream out;
  out << "// Generated by embed_templates from " << argv[1]
      << ". Do not edit.\n"
      << "#pragma once\n\n#include \"base/script_template.h\"\n\n"
      << "namespace zemc {\nnamespace " << argv[2] << " {\n\n";
  for (const Template& t : templates) {
    if (!EmitTemplate(argv[1], t, out)) return 1;
  }
  out << "}  // namespace " << argv[2] << "\n}  // namespace zemc\n";

  std::ofstream output(argv[3], std::ios::binary | std::ios::trunc);
  output << out.str();
  return output ? 0 : 1;
}
