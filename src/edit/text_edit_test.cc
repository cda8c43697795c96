/*
 * Checks TextEdit on short literal texts: splicing, refusal of bad ranges, and dropping of edits
 * without effect.
 */
#include "edit/text_edit.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

TEST(TextEditTest, ReplacesRangesAndKeepsTheRest) {
  const std::string text = "<a>1</a>\r\n<b>22</b>";
  TextEdit edit;
  // The later range is added first, so Apply has to sort. Offsets 13 to 15 cover the "22",
  // counting \r and \n as one byte each.
  edit.Replace({13, 15}, "7");
  edit.Replace({3, 4}, "10");
  edit.Insert(0, "x");
  std::string out;
  ASSERT_TRUE(edit.Apply(text, &out));
  EXPECT_EQ(out, "x<a>10</a>\r\n<b>7</b>");
}

TEST(TextEditTest, RefusesOverlapsAndRangesBeyondTheText) {
  std::string out = "kept";
  TextEdit overlap;
  overlap.Replace({1, 3}, "a");
  overlap.Replace({2, 4}, "b");
  EXPECT_FALSE(overlap.Apply("abcdef", &out));
  TextEdit beyond;
  beyond.Replace({5, 9}, "a");
  EXPECT_FALSE(beyond.Apply("abcdef", &out));
  // Neither failed Apply touched the output string.
  EXPECT_EQ(out, "kept");
}

TEST(TextEditTest, DropsReplacementsThatChangeNothing) {
  TextEdit edit;
  edit.Replace({0, 1}, "a");
  edit.Replace({1, 2}, "x");
  edit.DropUnchanged("abc");
  ASSERT_EQ(edit.replacements().size(), 1u);
  EXPECT_EQ(edit.replacements()[0].text, "x");
}

}  // namespace
}  // namespace zemc
