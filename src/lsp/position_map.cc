#include "lsp/position_map.h"

#include <algorithm>

namespace zemc {
namespace {

// Code units of one character in the client's encoding.
uint32_t UnitsOf(uint32_t utf8Length, PositionEncoding encoding) {
  switch (encoding) {
    case PositionEncoding::kUtf8:
      return utf8Length;
    case PositionEncoding::kUtf16:
      return utf8Length == 4 ? 2 : 1;
    case PositionEncoding::kUtf32:
      return 1;
  }
  return 1;
}

// Bytes of one character in the GBK text: ASCII keeps its byte, every
// other character GBK holds takes two. (A character it cannot hold fails
// the load, and nothing is then located inside the text.)
uint32_t GbkBytesOf(std::string_view text, uint32_t at, uint32_t utf8Length) {
  if (utf8Length > 1) {
    // A byte-order mark is dropped when zemc converts a UTF-8 text.
    if (at == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") return 0;
    return 2;
  }
  // CR LF arrives as LF.
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
    return 0;
  }
  return 1;
}

}  // namespace

PositionMap::PositionMap(std::string_view text) : text_(text) {
  textLines_.push_back(0);
  gbkLines_.push_back(0);
  uint32_t gbk = 0;
  const uint32_t size = static_cast<uint32_t>(text.size());
  textEnd_ = size;
  bool ended = false;
  for (uint32_t i = 0; i < size;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1A && !ended) {
      ended = true;
      textEnd_ = i;
    }
    const uint32_t length = std::min(Utf8Length(c), size - i);
    if (!ended) gbk += GbkBytesOf(text, i, length);
    i += length;
    // A line ends at LF, at CR LF (one end) and at a CR alone.
    const bool lineEnd =
        c == '\n' || (c == '\r' && (i >= size || text[i] != '\n'));
    if (lineEnd) {
      textLines_.push_back(i);
      gbkLines_.push_back(gbk);
    }
  }
  gbkLength_ = gbk;
}

LspPosition PositionMap::PositionOf(uint32_t gbkOffset,
                                    PositionEncoding encoding) const {
  gbkOffset = std::min(gbkOffset, gbkLength_);
  const auto after =
      std::upper_bound(gbkLines_.begin(), gbkLines_.end(), gbkOffset);
  uint32_t line = static_cast<uint32_t>(after - gbkLines_.begin()) - 1;
  // Lines after the text's end all start at its length: the first of them
  // is the place.
  while (line > 0 && gbkLines_[line - 1] == gbkLines_[line] &&
         gbkLines_[line] == gbkOffset && textLines_[line] > textEnd_) {
    --line;
  }
  uint32_t gbk = gbkLines_[line];
  uint32_t at = textLines_[line];
  const uint32_t lineEnd = line + 1 < textLines_.size()
                               ? textLines_[line + 1]
                               : static_cast<uint32_t>(text_.size());
  uint32_t units = 0;
  while (gbk < gbkOffset && at < lineEnd && at < textEnd_) {
    const uint32_t length = std::min(
        Utf8Length(static_cast<unsigned char>(text_[at])), lineEnd - at);
    gbk += GbkBytesOf(text_, at, length);
    units += UnitsOf(length, encoding);
    at += length;
  }
  return {line, units};
}

uint32_t PositionMap::TextOffsetOf(LspPosition position,
                                   PositionEncoding encoding) const {
  if (position.line >= textLines_.size()) {
    return static_cast<uint32_t>(text_.size());
  }
  uint32_t at = textLines_[position.line];
  const uint32_t lineEnd = position.line + 1 < textLines_.size()
                               ? textLines_[position.line + 1]
                               : static_cast<uint32_t>(text_.size());
  uint32_t units = 0;
  while (at < lineEnd && units < position.character) {
    const char c = text_[at];
    if (c == '\n' || c == '\r') break;
    const uint32_t length =
        std::min(Utf8Length(static_cast<unsigned char>(c)), lineEnd - at);
    units += UnitsOf(length, encoding);
    at += length;
  }
  return at;
}

LspPosition PositionMap::TextPositionOf(uint32_t textOffset,
                                        PositionEncoding encoding) const {
  textOffset = std::min(textOffset, static_cast<uint32_t>(text_.size()));
  const auto after =
      std::upper_bound(textLines_.begin(), textLines_.end(), textOffset);
  const uint32_t line = static_cast<uint32_t>(after - textLines_.begin()) - 1;
  uint32_t units = 0;
  for (uint32_t at = textLines_[line]; at < textOffset;) {
    const uint32_t length = std::min(
        Utf8Length(static_cast<unsigned char>(text_[at])), textOffset - at);
    units += UnitsOf(length, encoding);
    at += length;
  }
  return {line, units};
}

uint32_t PositionMap::GbkOffsetOf(LspPosition position,
                                  PositionEncoding encoding) const {
  if (position.line >= textLines_.size()) return gbkLength_;
  const uint32_t target = TextOffsetOf(position, encoding);
  uint32_t gbk = gbkLines_[position.line];
  for (uint32_t at = textLines_[position.line]; at < target && at < textEnd_;) {
    const uint32_t length = std::min(
        Utf8Length(static_cast<unsigned char>(text_[at])), target - at);
    gbk += GbkBytesOf(text_, at, length);
    at += length;
  }
  return std::min(gbk, gbkLength_);
}

}  // namespace zemc
