/*
 * Runs ParseInteger over a table of texts and expected values, one test per row, covering blanks,
 * signs, trailing bytes, null and both int32 limits.
 */
#include "base/number.h"

#include "gtest/gtest.h"

namespace zemc {
namespace {

struct NumberCase {
  const char* text;
  int32_t expected;
};

class ParseIntegerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseIntegerTest, FollowsAtoiAndSaturates) {
  EXPECT_EQ(ParseInteger(GetParam().text), GetParam().expected)
      << (GetParam().text ? GetParam().text : "(null)");
}

// Only one sign is taken and a digit must follow it at once, so "+-5" and "- 5" give 0. The rows
// one past each limit show saturation instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Number, ParseIntegerTest,
    ::testing::Values(
        NumberCase{"42", 42}, NumberCase{" \t\n\v\f\r42", 42},
        NumberCase{"-5", -5}, NumberCase{"+7", 7}, NumberCase{"12abc", 12},
        NumberCase{"007", 7}, NumberCase{"", 0}, NumberCase{"abc", 0},
        NumberCase{"-", 0}, NumberCase{"- 5", 0}, NumberCase{"+-5", 0},
        NumberCase{"4 2", 4}, NumberCase{nullptr, 0},
        NumberCase{"2147483647", INT32_MAX},
        NumberCase{"2147483648", INT32_MAX},
        NumberCase{"-2147483648", INT32_MIN},
        NumberCase{"-2147483649", INT32_MIN},
        NumberCase{"1234567890123456789012345678901234567890", INT32_MAX},
        NumberCase{"-1234567890123456789012345678901234567890x", INT32_MIN}));

}  // namespace
}  // namespace zemc
