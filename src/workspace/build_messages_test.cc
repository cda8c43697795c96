/*
 * Checks that values fill the marks in order, that a %s inside a value is not expanded again, and
 * that missing or surplus values are tolerated.
 */
#include "workspace/build_messages.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

TEST(BuildMessagesTest, EachMarkTakesTheNextValue) {
  EXPECT_EQ("a -> b: up to date\n",
            Text(build_text::kReport, {"a", "b", build_text::kUpToDate}));
  EXPECT_EQ("%s: no such document\n", Text(build_text::kMissing, {"%s"}));
  EXPECT_EQ(": no such document\n", Text(build_text::kMissing, {}));
  EXPECT_EQ("no documents", Text(build_text::kNoDocuments, {"unused"}));
}

}  // namespace
}  // namespace zemc
