/*
 * Checks that offsets map to the right line and column, with columns counted in the loaded bytes
 * and in UTF-8 bytes.
 */
#include "diag/line_index.h"

#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

using zemc::LineIndex;

TEST(LineIndexTest, LinesAndByteColumns) {
  const std::string text = "<a>\n  <b/>\n\n<c>";
  LineIndex index(text.data(), static_cast<uint32_t>(text.size()), false);
  struct {
    // Offset 3 is a line end, which still belongs to its own line; 11 is an empty line; 15 is the
    // end of the text, and 99 is clamped to it.
    uint32_t offset, line, column;
  } cases[] = {{0, 1, 1},  {3, 1, 4},  {4, 2, 1},  {6, 2, 3},
               {11, 3, 1}, {12, 4, 1}, {15, 4, 4}, {99, 4, 4}};
  for (const auto& c : cases) {
    auto at = index.Locate(c.offset);
    EXPECT_EQ(c.line, at.line) << c.offset;
    EXPECT_EQ(c.column, at.column) << c.offset;
  }
}

TEST(LineIndexTest, ColumnsOfAUtf8DocumentCountItsOwnBytes) {
  // Loaded as GBK: two bytes for 查, which the document wrote in three.
  const std::string text = Utf8ToGbk("x\n查<b>");
  LineIndex utf8(text.data(), static_cast<uint32_t>(text.size()), true);
  LineIndex gbk(text.data(), static_cast<uint32_t>(text.size()), false);
  EXPECT_EQ(4u, utf8.Locate(4).column);
  EXPECT_EQ(3u, gbk.Locate(4).column);
  EXPECT_EQ(2u, utf8.Locate(4).line);
}

}  // namespace
}  // namespace zemc_test
