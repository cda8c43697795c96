/*
 * Checks LineIndex on a text with an indented and an empty line, and on a null one.
 */
#include "flowchart/line_index.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zemc {
namespace {

TEST(LineIndexTest, OffsetsToLinesAndColumns) {
  const char text[] = "<A>\n  <B/>\n\n<C>";
  const LineIndex index(text, static_cast<uint32_t>(std::strlen(text)));
  struct {
    uint32_t offset, line, column;
  } cases[] = {
      {0, 1, 1}, {3, 1, 4},  {4, 2, 1},  {6, 2, 3},
      {11, 3, 1}, {12, 4, 1}, {14, 4, 3}, {99, 4, 4},
  };
  for (const auto& c : cases) {
    const LineColumn at = index.At(c.offset);
    EXPECT_EQ(c.line, at.line) << c.offset;
    EXPECT_EQ(c.column, at.column) << c.offset;
  }
  const LineColumn empty = LineIndex(nullptr, 0).At(5);
  EXPECT_EQ(1u, empty.line);
  EXPECT_EQ(1u, empty.column);
}

}  // namespace
}  // namespace zemc
