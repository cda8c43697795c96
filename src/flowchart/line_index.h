// Where a byte offset of the loaded text lies as line and column, for
// findings that carry only their offset.
#ifndef ZEMC_FLOWCHART_LINE_INDEX_H_
#define ZEMC_FLOWCHART_LINE_INDEX_H_

#include <cstdint>
#include <vector>

namespace zemc {

struct LineColumn {
  uint32_t line;    // from 1
  uint32_t column;  // from 1, in bytes
};

class LineIndex {
 public:
  LineIndex(const char* text, uint32_t length);
  // An offset beyond the text lies at the end of the last line.
  LineColumn At(uint32_t offset) const;

 private:
  std::vector<uint32_t> starts_;  // offset of each line's first byte
  uint32_t length_;
};

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_LINE_INDEX_H_
