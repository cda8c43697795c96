/*
 * Runs a table of texts through OneLine and compares each result with the exact line expected, for
 * control bytes, well-formed and malformed UTF-8, and the mode that keeps high bytes.
 */
#include "base/one_line.h"

#include "gtest/gtest.h"

namespace zemc {
namespace {

TEST(OneLineTest, ControlsAndStrayBytesBecomeEscapes) {
  const struct {
    // A view rather than a C string, so that a case can hold a NUL when its length is given.
    std::string_view text;
    LineBytes bytes;
    const char* line;
  } cases[] = {
      {"plain: a.xml", LineBytes::kUtf8, "plain: a.xml"},
      {"id\nzemflow: fake", LineBytes::kUtf8, "id\\x0Azemflow: fake"},
      {"\x1B[31mred\x1B[0m", LineBytes::kUtf8, "\\x1B[31mred\\x1B[0m"},
      {std::string_view("a\0b", 3), LineBytes::kUtf8, "a\\x00b"},
      {"\t\r\x7F", LineBytes::kUtf8, "\\x09\\x0D\\x7F"},
      {"\xEF\xBB\xBF" "bom", LineBytes::kUtf8, "\xEF\xBB\xBF" "bom"},
      {"\xEF" "x", LineBytes::kUtf8, "\\xEFx"},
      {"\xE4\xB8\xAD\xE6\x96\x87", LineBytes::kUtf8, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"\xC0\xAF \xED\xA0\x80", LineBytes::kUtf8, "\\xC0\\xAF \\xED\\xA0\\x80"},
      // GBK text in a line of zemc's stays as it is.
      {"\xD2\xF8\xD0\xD0\n", LineBytes::kAny, "\xD2\xF8\xD0\xD0\\x0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, OneLine(c.text, c.bytes));
}

}  // namespace
}  // namespace zemc
