/*
 * Runs EscapeMarkup and WrapText over tables of inputs and compares each whole result, so one row
 * pins down one rule or edge case.
 */
#include "flowchart/display_text.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

TEST(DisplayTextTest, EscapeMarkupTable) {
  struct {
    std::string text;
    // The literal with \x01 is split before "end" because a hex escape would take the following
    // 'e' as another digit.
    std::string escaped;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"&amp;", "&amp;amp;"},
      {"tab\there\nnew\x01"
       "end\x7F",
       "tab here new end "},
      {"\xE4\xBD\x99\xE9\xA2\x9D <x>", "\xE4\xBD\x99\xE9\xA2\x9D &lt;x&gt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.escaped, EscapeMarkup(c.text));
}

TEST(DisplayTextTest, WrapTextTable) {
  const std::string yu = "\xE4\xBD\x99";  // one CJK character, two columns
  struct {
    std::string text;
    size_t columns;
    // With 5 columns, "check a" breaks before the "a", which is then put back with its space,
    // giving 7 columns; "check ab" leaves two characters over and keeps its break.
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"   ", 10, {}},
      {"short", 10, {"short"}},
      {"check the balance first", 10, {"check the", "balance", "first"}},
      {"  many   blanks\n here ", 20, {"many blanks here"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      // A last character alone stays on the line before.
      {yu + yu + yu + yu + yu, 4, {yu + yu, yu + yu + yu}},
      {yu + yu + yu + yu + yu + yu + yu, 4, {yu + yu, yu + yu, yu + yu + yu}},
      {"check a", 5, {"check a"}},
      {"check ab", 5, {"check", "ab"}},
      {"ab " + yu + yu, 5, {"ab", yu + yu}},
      {"x", 0, {"x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.lines, WrapText(c.text, c.columns)) << c.text;
  }
}

}  // namespace
}  // namespace zemc
