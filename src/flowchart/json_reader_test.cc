/*
 * Checks ReadJson from the outside: one accepted text whose values and places are looked up
 * through Member and items, a table of malformed texts with the exact message and position of
 * each, and one text nested far beyond kJsonDepth. Each read gets fresh output variables, so no
 * result can be left over from an earlier one.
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
  // Columns count bytes within the line: the opening brace is 1, the array's bracket 7 and the
  // first item 8, so the minus sign stands at 11.
  EXPECT_EQ(11u, a->items[1].column);
  const JsonValue* b = value.Member("b");
  ASSERT_NE(nullptr, b);
  // The escape for U+00E9 becomes two bytes of UTF-8; the surrogate pair d83d, de00 joins into one
  // character of four bytes.
  EXPECT_EQ("x\xC3\xA9\xF0\x9F\x98\x80\n", b->text);
  EXPECT_EQ(2u, b->line);
  EXPECT_EQ(8u, b->column);
  EXPECT_EQ(JsonValue::Type::kObject, value.Member("c")->type);
  EXPECT_EQ(nullptr, value.Member("d"));
}

TEST(JsonReaderTest, NamesWhatIsWrongAndWhere) {
  // A text that ends too early is reported one past its last byte (1e at 3), a wrong word at its
  // first letter, a bad hex digit at the digit itself.
  const struct {
    const char* text;
    uint32_t line;
    uint32_t column;
    const char* error;
  } cases[] = {
      {"", 1, 1, "the text ends where a value should be"},
      {"{\"a\": 1,\n \"b\" 2}", 2, 6, "':' expected after a member name"},
      {"[1, 2\n", 2, 1, "',' or ']' expected"},
      {"{\"a\": 1 \"b\": 2}", 1, 9, "',' or '}' expected"},
      {"{1: 2}", 1, 2, "a member name in quotes expected"},
      {"[tru]", 1, 2, "unexpected character 't'"},
      {"\"abc", 1, 5, "a string is not closed"},
      {"\"a\nb\"", 1, 3, "a control character in a string"},
      {"\"\\x\"", 1, 3, "an unknown escape in a string"},
      {"\"\\u12g4\"", 1, 6, "four hex digits expected after \\u"},
      {"[-]", 1, 3, "a digit expected"},
      {"[1.]", 1, 4, "a digit expected"},
      {"1e", 1, 3, "a digit expected"},
      {"{} {}", 1, 4, "text after the JSON value"},
      {"[[[[", 1, 5, "the text ends where a value should be"},
  };
  for (const auto& c : cases) {
    JsonValue value;
    std::string error;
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
  // The first 256 brackets are accepted; the next is refused at its own column, 257.
  EXPECT_EQ(kJsonDepth + 1, column);
}

}  // namespace
}  // namespace zemc
