/*
 * Checks the value readers on a small parent element, and the text transforms on plain buffers.
 * The fixture builds the parent straight from the tag scanners, so the readers are tested without
 * a root lookup. Tables of cases drive the integer, trimming and decoding tests, with the buffers
 * for trimming and hexadecimal decoding filled beforehand so that a stray or missing write shows.
 */
#include "xml/value_readers.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "xml/navigation.h"

namespace zemc {
namespace {

// A parent element <P>...</P> around the given content.
class ValueReaderTest : public ::testing::Test {
 protected:
  // The parent points into text_, so a second call replaces what an earlier result describes. The
  // content must not hold "</P", because the first such end tag decides.
  const XmlElement* Parent(const std::string& content) {
    text_ = "<P>" + content + "</P>";
    parent_ = EmptyElement();
    parent_.valid = 1;
    parent_.text = text_.data();
    parent_.textLength = static_cast<uint32_t>(text_.size());
    // The start tag has to be found first: FindEndTag takes the name and the start of the content
    // from it. Both scanners return 1 for success, where the lookups return 0.
    EXPECT_EQ(FindStartTag(&parent_, "P", 1), 1);
    EXPECT_EQ(FindEndTag(&parent_), 1);
    return &parent_;
  }

  std::string text_;
  XmlElement parent_;
  BlockPool pool_;
};

struct IntegerCase {
  const char* name;
  std::string content;
  int32_t expected;
};

class ReadChildIntegerTest
    : public ValueReaderTest,
      public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(ReadChildIntegerTest, ReadsNumber) {
  EXPECT_EQ(ReadChildInteger(Parent(GetParam().content), "N"),
            GetParam().expected);
}

// The copy takes contents shorter than 31 bytes: 28 zeros and "42" make 30 bytes and are read, 29
// zeros and "42" make 31 and give 0. Leading blanks are passed over and reading stops at the first
// byte after the digits, so "12abc" gives 12. A nested N that opens earlier is taken before a
// direct child.
const IntegerCase kIntegerCases[] = {
    {"Plain", "<N>7</N>", 7},
    {"BlanksAndLineEnds", "<N>\r\n\t 42 \n</N>", 42},
    {"Negative", "<N>-5</N>", -5},
    {"TrailingLetters", "<N>12abc</N>", 12},
    {"Empty", "<N></N>", 0},
    {"SelfClosing", "<N/>.....", 0},
    {"Missing", "<M>3</M>", 0},
    {"ThirtyBytesRead", "<N>" + std::string(28, '0') + "42</N>", 42},
    {"ThirtyOneBytesRefused", "<N>" + std::string(29, '0') + "42</N>", 0},
    {"ThirtyNinesSaturate", "<N>" + std::string(30, '9') + "</N>", INT32_MAX},
    {"FirstInDocumentOrder", "<X><N>1</N></X><N>2</N>", 1},
};

INSTANTIATE_TEST_SUITE_P(
    Values, ReadChildIntegerTest, ::testing::ValuesIn(kIntegerCases),
    [](const ::testing::TestParamInfo<IntegerCase>& info) {
      // The case name becomes part of the test's name, so it must be unique and made of letters
      // and digits.
      return std::string(info.param.name);
    });

TEST_F(ValueReaderTest, ReadChildIntegerWithoutParent) {
  EXPECT_EQ(ReadChildInteger(nullptr, "N"), 0);
}

TEST_F(ValueReaderTest, ReadChildTextTrimsAndPools) {
  char* text = ReadChildText(pool_, Parent("<T>\n  a b \t\r\n</T>"), "T");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "a b");
  EXPECT_EQ(pool_.count, 1u);
  // The content starts at byte 6, behind "<P>" and "<T>". Trimming writes into the text, so it has
  // to work on the pooled copy.
  EXPECT_NE(text, text_.data() + 6) << "a copy, not the document";
}

// Null is kept for a missing child. S has no content pointer at all, yet still gets a pooled "" of
// its own.
TEST_F(ValueReaderTest, ReadChildTextEmptyIsNotMissing) {
  const XmlElement* parent = Parent("<E></E><B>   </B><S/>.....");
  char* empty = ReadChildText(pool_, parent, "E");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  char* blanks = ReadChildText(pool_, parent, "B");
  ASSERT_NE(blanks, nullptr);
  EXPECT_STREQ(blanks, "");
  char* selfClosing = ReadChildText(pool_, parent, "S");
  ASSERT_NE(selfClosing, nullptr);
  EXPECT_STREQ(selfClosing, "");
  EXPECT_EQ(ReadChildText(pool_, parent, "Missing"), nullptr);
}

// Entities stay as they are, since decoding them is a separate step left to the caller, and bytes
// above 0x7F pass through unchanged.
TEST_F(ValueReaderTest, ReadChildTextKeepsDocumentBytes) {
  char* text = ReadChildText(pool_, Parent("<T>\xC3\xFB &lt;x&gt;</T>"), "T");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "\xC3\xFB &lt;x&gt;");
}

// The child exists, so the null comes from the pool alone; a caller cannot tell it from a missing
// child.
TEST_F(ValueReaderTest, ReadChildTextFailsWhenPoolRefuses) {
  pool_.FailAllocationAt(1);
  EXPECT_EQ(ReadChildText(pool_, Parent("<T>x</T>"), "T"), nullptr);
}

TEST_F(ValueReaderTest, CopyElementTextOfFoundRecord) {
  const XmlElement* parent = Parent("<T> v </T>");
  XmlElement t = EmptyElement();
  ASSERT_EQ(FindFirstChild(parent, &t, "T"), 0u);
  char* text = CopyElementText(pool_, &t);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "v");
  XmlElement empty = EmptyElement();
  EXPECT_EQ(CopyElementText(pool_, &empty), nullptr);
  EXPECT_EQ(CopyElementText(pool_, nullptr), nullptr);
}

struct TrimCase {
  // A std::string built with an explicit length, because some cases carry a NUL in the middle or
  // at the end.
  std::string text;  // at the start of 16 bytes of 'X'
  uint32_t limit;
  std::string expected;  // up to the first NUL
};

class TrimBlanksTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimBlanksTest, Trims) {
  char buffer[16];
  std::memset(buffer, 'X', sizeof buffer);
  std::memcpy(buffer, GetParam().text.data(), GetParam().text.size());
  const std::string before(buffer, sizeof buffer);
  ASSERT_EQ(TrimBlanks(buffer, GetParam().limit), buffer);
  EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)),
            GetParam().expected);
  // A limit of 0 sets no bound to compare against; such a text must hold a NUL, or the length
  // would be measured past its end.
  if (GetParam().limit != 0) {
    uint32_t limit = GetParam().limit;
    EXPECT_EQ(std::string(buffer + limit, 16 - limit), before.substr(limit))
        << "wrote at or beyond the limit";
  }
}

// With "  abcdef" and limit 5 the text ends at 5 and starts at 2, so three bytes move to the front
// and the NUL goes to index 3, still below the limit. In "a \0 b" the NUL at index 2 ends the text
// before the limit does, so the 'b' stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Values, TrimBlanksTest,
    ::testing::Values(
        TrimCase{std::string("  ab  \0", 7), 0, "ab"},
        TrimCase{std::string("\t\r\n ab c\n\0", 10), 0, "ab c"},
        TrimCase{std::string(" \t\r\n\0", 5), 0, ""},
        TrimCase{std::string("\0", 1), 0, ""},
        TrimCase{std::string("ab\0", 3), 0, "ab"},
        // The limit ends the text like a NUL would.
        TrimCase{"ab  cdef", 4, "ab"},
        TrimCase{"  abcdef", 5, "abc"},
        TrimCase{"    ", 4, ""},
        TrimCase{std::string("a \0 b", 5), 5, "a"}));

// The text has no blanks and no NUL within its limit. The end found equals the limit, so no
// terminator is written and 'Y' survives.
TEST(TrimBlanks, FullLimitWithoutBlanksIsLeftAlone) {
  char buffer[6] = {'a', 'b', 'c', 'd', 'Y', 'Z'};
  TrimBlanks(buffer, 4);
  EXPECT_EQ(std::string(buffer, 6), "abcdYZ");
  EXPECT_EQ(TrimBlanks(nullptr, 0), nullptr);
}

struct TransformCase {
  const char* input;
  const char* expected;
};

class DecodeEntitiesTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(DecodeEntitiesTest, DecodesLtAndGtOnly) {
  std::string text = GetParam().input;
  EXPECT_EQ(DecodeEntities(&text[0]), 0u);
  // Decoding shortens the text but not the string's size, so the comparison has to stop at the new
  // NUL.
  EXPECT_STREQ(text.c_str(), GetParam().expected);
}

// In "&&lt;lt;" the first '&' is copied, the entity becomes '<', and the remaining "lt;" has no
// '&' of its own, so nothing is decoded twice. "&lt" without its semicolon stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeEntitiesTest,
    ::testing::Values(TransformCase{"a&lt;b&gt;c", "a<b>c"},
                      TransformCase{"&amp;lt;", "&amp;lt;"},
                      TransformCase{"&lt;&lt;", "<<"},
                      TransformCase{"&&lt;lt;", "&<lt;"},
                      TransformCase{"&lt", "&lt"},
                      TransformCase{"&quot;&#60;&gt", "&quot;&#60;&gt"},
                      TransformCase{"x&gt;", "x>"},
                      TransformCase{"", ""}));

TEST(DecodeEntities, NullTextIsFine) {
  EXPECT_EQ(DecodeEntities(nullptr), 0u);
}

class DecodeHexTextTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(DecodeHexTextTest, DecodesPairs) {
  char destination[16];
  std::memset(destination, 'X', sizeof destination);
  ASSERT_EQ(DecodeHexText(GetParam().input, destination), destination);
  EXPECT_STREQ(destination, GetParam().expected);
}

// A bad pair ends the decoding but keeps what came before: "41Z2" gives "A", while "0G41" gives ""
// although a good pair follows. An odd length, as in "414", is refused before any pair is read.
// Digits of either case count: "4a" is 4 * 16 + 10 = 74, 'J'.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeHexTextTest,
    ::testing::Values(TransformCase{"414243", "ABC"},
                      TransformCase{"41Z2", "A"},
                      TransformCase{"414", ""},
                      TransformCase{"", ""},
                      TransformCase{"4a4B6c", "JKl"},
                      TransformCase{"0G41", ""},
                      TransformCase{"C3FB", "\xC3\xFB"}));

TEST(DecodeHexText, NullArguments) {
  char destination[4];
  EXPECT_EQ(DecodeHexText(nullptr, destination), nullptr);
  EXPECT_EQ(DecodeHexText("41", nullptr), nullptr);
}

// Source and destination may be the same, since byte k is written only after digits 2k and 2k + 1
// are read and the length is measured beforehand. The last pair, "00", decodes to a NUL that ends
// the string.
TEST(DecodeHexText, InPlace) {
  char text[] = "48692100";
  EXPECT_STREQ(DecodeHexText(text, text), "Hi!");
}

}  // namespace
}  // namespace zemc
