/*
 * Runs ReadJson on literal texts, checking values and where they start, refusals and the nesting
 * limit. A successful read leaves places in each JsonValue; a failed one reports its place through
 * the line and column arguments. The syntax messages are nlohmann's own words after its position
 * prefix, so a library version that rewords them fails these tests.
 */
#include "flowchart/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zemc {
namespace {

TEST(JsonReaderTest, ReadsValuesWithTheirPlaces) {
  JsonValue value;
  std::string error;
  uint32_t line = 0;
  uint32_t column = 0;
  ASSERT_TRUE(ReadJson(
      "{\"a\": [1, -2.5e1, true, null],\n  \"b\": \"x\\u00e9\\ud83d\\ude00\\n\","
      "\n  \"c\": {}}",
      &value, &error, &line, &column))
      << error;
  ASSERT_EQ(JsonValue::Type::kObject, value.type);
  const JsonValue* a = value.Member("a");
  ASSERT_NE(nullptr, a);
  ASSERT_EQ(4u, a->items.size());
  EXPECT_EQ(1, a->items[0].number);
  EXPECT_EQ(-25, a->items[1].number);
  EXPECT_TRUE(a->items[2].boolean);
  EXPECT_EQ(JsonValue::Type::kNull, a->items[3].type);
  // The parser reports this number after taking the comma at column 17; the reader steps back over
  // that comma and the six number bytes to reach column 11.
  EXPECT_EQ(11u, a->items[1].column);
  const JsonValue* b = value.Member("b");
  ASSERT_NE(nullptr, b);
  // The surrogate pair joins into one character of four UTF-8 bytes.
  EXPECT_EQ("x\xC3\xA9\xF0\x9F\x98\x80\n", b->text);
  EXPECT_EQ(2u, b->line);
  EXPECT_EQ(8u, b->column);
  EXPECT_EQ(JsonValue::Type::kObject, value.Member("c")->type);
  EXPECT_EQ(nullptr, value.Member("d"));
}

TEST(JsonReaderTest, NamesWhatIsWrongAndWhere) {
  // The place is that of the last byte read, not the start of the bad token: in the fourth case
  // the unexpected "b" opens at column 9 but is reported at its closing quote, column 11. At the
  // end of input it is one past the text, so the four bytes of the unclosed string give column 5.
  const struct {
    const char* text;
    uint32_t line;
    uint32_t column;
    const char* error;
  } cases[] = {
      {"", 1, 1,
       "syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"{\"a\": 1,\n \"b\" 2}", 2, 6,
       "syntax error while parsing object separator - unexpected number "
       "literal; expected ':'"},
      {"[1, 2\n", 2, 1,
       "syntax error while parsing array - unexpected end of input; "
       "expected ']'"},
      {"{\"a\": 1 \"b\": 2}", 1, 11,
       "syntax error while parsing object - unexpected string literal; "
       "expected '}'"},
      {"{1: 2}", 1, 2,
       "syntax error while parsing object key - unexpected number literal; "
       "expected string literal"},
      {"[tru]", 1, 5,
       "syntax error while parsing value - invalid literal; last read: "
       "'[tru]'"},
      {"\"abc", 1, 5,
       "syntax error while parsing value - invalid string: missing closing "
       "quote; last read: '\"abc'"},
      {"\"a\x1f\"", 1, 3,
       "syntax error while parsing value - invalid string: control "
       "character U+001F (US) must be escaped to \\u001F; last read: "
       "'\"a<U+001F>'"},
      {"\"\\x\"", 1, 3,
       "syntax error while parsing value - invalid string: forbidden "
       "character after backslash; last read: '\"\\x'"},
      {"\"\\u12g4\"", 1, 6,
       "syntax error while parsing value - invalid string: '\\u' must be "
       "followed by 4 hex digits; last read: '\"\\u12g'"},
      {"\"\xC3(\"", 1, 3,
       "syntax error while parsing value - invalid string: ill-formed UTF-8 "
       "byte; last read: '\"\xC3('"},
      {"[-]", 1, 3,
       "syntax error while parsing value - invalid number; expected digit "
       "after '-'; last read: '-]'"},
      {"1e", 1, 3,
       "syntax error while parsing value - invalid number; expected '+', "
       "'-', or digit after exponent; last read: '1e'"},
      {"{} {}", 1, 4,
       "syntax error while parsing value - unexpected '{'; expected end of "
       "input"},
  };
  for (const auto& c : cases) {
    JsonValue value;
    std::string error;
    // Places count from 1, so a zero left here would show that no place was written.
    uint32_t line = 0;
    uint32_t column = 0;
    EXPECT_FALSE(ReadJson(c.text, &value, &error, &line, &column)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
    EXPECT_EQ(c.line, line) << c.text;
    EXPECT_EQ(c.column, column) << c.text;
  }
}

TEST(JsonReaderTest, RefusesNestingTooDeepForTheStack) {
  const std::string deep(100000, '[');
  JsonValue value;
  std::string error;
  uint32_t line = 0;
  uint32_t column = 0;
  EXPECT_FALSE(ReadJson(deep, &value, &error, &line, &column));
  EXPECT_EQ("arrays and objects nested too deep", error);
  // The first 256 brackets open arrays; the next, at offset 256, finds the limit reached and is
  // reported at column 257.
  EXPECT_EQ(kJsonDepth + 1, column);
}

}  // namespace
}  // namespace zemc
