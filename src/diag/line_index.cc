/*
 * Turns a byte offset in the loaded text into a line and a column. The constructor records where
 * each line starts and Locate searches that sorted list; for a document written in UTF-8 it
 * converts the part of the line before the offset to count its bytes. The text is not copied, so
 * it must outlive the index.
 */
#include "diag/line_index.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zemc {

namespace {

// How many bytes the GBK text takes as UTF-8; its own length when it does
// not convert (it always does: the loader made it from UTF-8).
uint32_t Utf8Length(const char* gbk, uint32_t length) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return length;
  std::string in(gbk, length);
  // A two-byte GBK character takes at most three bytes in UTF-8 and an ASCII one takes one, so
  // twice the length is room enough.
  std::string out(length * 2 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return length;
  return static_cast<uint32_t>(out.size() - outLeft);
}

}  // namespace

LineIndex::LineIndex(const char* text, uint32_t length, bool writtenInUtf8)
    : text_(text), length_(length), writtenInUtf8_(writtenInUtf8) {
  lineStarts_.push_back(0);
  const char* end = text + length;
  for (const char* p = text;
       (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr;
       ++p) {
    lineStarts_.push_back(static_cast<uint32_t>(p + 1 - text));
  }
}

SourcePosition LineIndex::Locate(uint32_t offset) const {
  // An offset past the end is reported at the end of the text.
  offset = std::min(offset, length_);
  auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const uint32_t line = static_cast<uint32_t>(after - lineStarts_.begin());
  const uint32_t start = *(after - 1);
  uint32_t column = offset - start;
  if (writtenInUtf8_) column = Utf8Length(text_ + start, column);
  return {line, column + 1};
}

}  // namespace zemc
