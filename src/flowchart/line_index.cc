/*
 * Finds the line starts once, then answers each offset by a binary search over them.
 */
#include "flowchart/line_index.h"

#include <algorithm>

namespace zemc {

LineIndex::LineIndex(const char* text, uint32_t length) : length_(length) {
  starts_.push_back(0);
  for (uint32_t i = 0; text != nullptr && i < length; ++i) {
    if (text[i] == '\n') starts_.push_back(i + 1);
  }
}

LineColumn LineIndex::At(uint32_t offset) const {
  offset = std::min(offset, length_);
  // The first start beyond offset belongs to the next line, so its index is the wanted line from
  // 1.
  auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<uint32_t>(next - starts_.begin());
  return {line, offset - starts_[line - 1] + 1};
}

}  // namespace zemc
