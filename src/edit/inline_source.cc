/*
 * Converts a script between the hex text of a Data, its raw bytes and a user's file. Reading goes
 * from DecodeInlineSource to InlineSourceAsFile, and writing back from InlineSourceAsGbk to
 * EncodeInlineSource. DeclaresUtf8 is asked in both directions, so the coding comment in the
 * script decides whether its file is UTF-8 or holds the GBK bytes as they are; on the way back a
 * byte-order mark decides first. The functions share no state.
 */
#include "edit/inline_source.h"

#include <algorithm>
#include <cctype>

#include "base/source_encoding.h"
#include "pycode/python_lexer.h"

namespace zemc {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Python's rule for a coding declaration: a comment in one of the first
// two lines that matches coding[:=]\s*([-\w.]+).
bool DeclaresUtf8(const std::string& file) {
  size_t lineStart = 0;
  for (int line = 0; line < 2 && lineStart < file.size(); ++line) {
    // Without a further newline find gives npos, and min makes the end of the text the line's end.
    const size_t lineEnd = std::min(file.find('\n', lineStart), file.size());
    const std::string text = file.substr(lineStart, lineEnd - lineStart);
    const size_t hash = text.find('#');
    const size_t coding = text.find("coding", hash == std::string::npos ? 0 : hash);
    if (hash != std::string::npos && coding != std::string::npos &&
        coding + 6 < text.size() &&
        (text[coding + 6] == ':' || text[coding + 6] == '=')) {
      size_t at = coding + 7;
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      std::string name;
      while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                                  text[at] == '-' || text[at] == '_' || text[at] == '.')) {
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[at]))));
        ++at;
      }
      // The first declaration settles it: "coding: gbk" on line one gives false without a look at
      // line two. The prefix test admits names such as utf-8-sig.
      return name == "utf-8" || name == "utf8" || name.rfind("utf-8-", 0) == 0;
    }
    lineStart = lineEnd + 1;
  }
  return false;
}

}  // namespace

bool DecodeInlineSource(std::string_view hex, std::string* source) {
  if (hex.size() % 2 != 0) return false;
  // `source` is set only after the whole text is decoded, so a failure leaves the caller's string
  // as it was.
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  *source = std::move(bytes);
  return true;
}

std::string EncodeInlineSource(std::string_view source,
                               std::string_view like) {
  // Digits without letters, or an empty `like`, show no case and give upper case.
  const bool lower =
      std::any_of(like.begin(), like.end(),
                  [](char c) { return c >= 'a' && c <= 'f'; }) &&
      std::none_of(like.begin(), like.end(),
                   [](char c) { return c >= 'A' && c <= 'F'; });
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string hex;
  hex.reserve(source.size() * 2);
  // Unsigned, since a GBK byte of 0x80 or more would be a negative index as a signed char.
  for (unsigned char c : source) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

uint32_t FirstLineNotGbk(std::string_view source) {
  const uint32_t bad = FindInvalidGbk(source.data(),
                                      static_cast<uint32_t>(source.size()));
  if (bad >= source.size()) return 0;
  // With a bad byte at offset 5 of "ab\ncde", one newline stands before it, so the line is 2.
  return 1 + static_cast<uint32_t>(
                 std::count(source.begin(), source.begin() + bad, '\n'));
}

std::string RenamePythonName(std::string_view source, std::string_view from,
                             std::string_view to, uint32_t* count) {
  *count = 0;
  std::string result;
  size_t at = 0;
  PythonLexer lexer(source);
  for (Token token = lexer.Next(); token.kind != TokenKind::kEnd;
       token = lexer.Next()) {
    if (token.kind != TokenKind::kName || token.text != from) continue;
    // The token's text is a view into `source`, which makes its offset a pointer difference.
    const size_t begin = static_cast<size_t>(token.text.data() - source.data());
    result.append(source.substr(at, begin - at));
    result.append(to);
    at = begin + token.text.size();
    ++*count;
  }
  result.append(source.substr(at));
  return result;
}

std::string InlineSourceAsFile(const std::string& gbk) {
  return DeclaresUtf8(gbk) ? Utf8FromGbk(gbk.data(), gbk.size()) : gbk;
}

bool Utf8SourceAsGbk(const std::string& utf8, std::string* gbk,
                     uint32_t* badLine) {
  // The loader's own conversion, which a byte-order mark selects.
  std::string text = "\xEF\xBB\xBF" + utf8;
  SourceBuffer buffer = {sizeof(SourceBuffer), text.data(),
                         static_cast<uint32_t>(text.size())};
  const EncodingFault fault = TakeSourceAsGbk(&buffer);
  if (fault.kind != EncodingFault::kNone) {
    *badLine = fault.line;
    return false;
  }
  // The conversion works in the buffer itself and leaves the new length there.
  text.resize(buffer.length);
  *gbk = std::move(text);
  return true;
}

bool InlineSourceAsGbk(const std::string& file, std::string* gbk,
                       uint32_t* badLine) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  // The mark is cut off here because Utf8SourceAsGbk puts its own in front.
  if (file.rfind(kMark, 0) == 0) {
    return Utf8SourceAsGbk(file.substr(3), gbk, badLine);
  }
  if (DeclaresUtf8(file)) return Utf8SourceAsGbk(file, gbk, badLine);
  *badLine = FirstLineNotGbk(file);
  if (*badLine != 0) return false;
  *gbk = file;
  return true;
}

}  // namespace zemc
