// Lines and columns of the loaded text, for messages that point at an
// element. Built only when something is reported, so a compile that
// reports nothing pays nothing.
#ifndef ZEMC_DIAG_LINE_INDEX_H_
#define ZEMC_DIAG_LINE_INDEX_H_

#include <cstdint>
#include <vector>

namespace zemc {

struct SourcePosition {
  uint32_t line;    // from 1
  uint32_t column;  // from 1, in bytes of the document as written
};

class LineIndex {
 public:
  // `text` is the loaded text (LF line ends, GBK). A document written in
  // UTF-8 was converted on loading; its columns are counted in UTF-8
  // bytes again, as an editor shows them.
  LineIndex(const char* text, uint32_t length, bool writtenInUtf8);

  SourcePosition Locate(uint32_t offset) const;

 private:
  const char* text_;
  uint32_t length_;
  bool writtenInUtf8_;
  std::vector<uint32_t> lineStarts_;
};

}  // namespace zemc

#endif  // ZEMC_DIAG_LINE_INDEX_H_
