#include "flowchart/display_text.h"

#include <cstdint>

namespace zemc {
namespace {

// The length of the UTF-8 character starting with `lead` (a text that is
// not UTF-8 is never passed in, but a stray byte still counts as one).
size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Characters of three or four bytes are the CJK ideographs and kana, the
// full-width forms and the like: drawn about twice as wide as Latin ones.
size_t ColumnsOf(size_t length) { return length >= 3 ? 2 : 1; }

bool IsBlank(unsigned char c) { return c == ' ' || c < 0x20; }

}  // namespace

std::string EscapeMarkup(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
  }
  return escaped;
}

std::vector<std::string> WrapText(const std::string& text, size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  size_t width = 0;
  size_t lastSpace = std::string::npos;  // in `line`
  bool brokeAtSpace = false;             // the last break
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(static_cast<unsigned char>(text[i]));
    const std::string character = text.substr(i, length);
    i += length;
    if (IsBlank(static_cast<unsigned char>(character[0]))) {
      if (line.empty() || line.back() == ' ') continue;
      lastSpace = line.size();
      line += ' ';
      ++width;
      continue;
    }
    const size_t wide = ColumnsOf(length);
    if (width + wide > columns && !line.empty()) {
      std::string rest;
      brokeAtSpace = lastSpace != std::string::npos;
      if (lastSpace != std::string::npos) {
        rest = line.substr(lastSpace + 1);
        line.resize(lastSpace);
      }
      lines.push_back(line);
      line = rest;
      width = 0;
      for (size_t k = 0; k < rest.size();) {
        const size_t n = CharacterLength(static_cast<unsigned char>(rest[k]));
        width += ColumnsOf(n);
        k += n;
      }
      lastSpace = std::string::npos;
    }
    line += character;
    width += wide;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.empty()) return lines;
  // A last line of one character would stand alone under the text: it
  // stays on the line before, one column over.
  if (!lines.empty() &&
      CharacterLength(static_cast<unsigned char>(line[0])) == line.size()) {
    lines.back() += (brokeAtSpace ? " " : "") + line;
    return lines;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace zemc
