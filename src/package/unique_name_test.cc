#include "package/unique_name.h"

#include <gtest/gtest.h>

#include <string>

#include "model/package.h"

namespace zemc {
namespace {

// The generator is the classic one whose seed-1 sequence starts 41, 18467:
// those values are known independently of this code.
TEST(UniqueName, SeedGivesTheClassicDraws) {
  struct Case {
    uint32_t seed;
    const char* name;
  } cases[] = {
      {1, "F294823"},            // 0x29, 0x4823
      {0, "F261E27"},            // 38, 7719
      {7, "F3D440E"},            // 61, 17422
      {0xFFFFFFFFu, "F23742B"},  // the state wraps at 2^32
  };
  for (const Case& c : cases) {
    char buffer[kUniqueNameSize];
    EXPECT_STREQ(c.name, FormatUniqueName(buffer, c.seed)) << c.seed;
  }
}

TEST(UniqueName, SameSeedSameNameAcrossCompiles) {
  char first[kUniqueNameSize];
  char second[kUniqueNameSize];
  UniqueNameSet one;
  UniqueNameSet two;
  EXPECT_STREQ(MakeUniqueName(first, 3, &one), MakeUniqueName(second, 3, &two));
}

TEST(UniqueName, TakenNameMovesToTheNextSeed) {
  char taken[kUniqueNameSize];
  char next[kUniqueNameSize];
  FormatUniqueName(taken, 5);
  FormatUniqueName(next, 6);
  UniqueNameSet given = {taken};
  char buffer[kUniqueNameSize];
  EXPECT_STREQ(next, MakeUniqueName(buffer, 5, &given));
  EXPECT_EQ(2u, given.size());
}

// Seeds 10640 and 19901 draw different pairs (7E0,28CB and 7E02,8CB) that
// print as the same text; the later component must not take it.
TEST(UniqueName, AmbiguousTextIsAClash) {
  char first[kUniqueNameSize];
  char second[kUniqueNameSize];
  ASSERT_STREQ("F7E028CB", FormatUniqueName(first, 10640));
  ASSERT_STREQ("F7E028CB", FormatUniqueName(second, 19901));

  UniqueNameSet given;
  MakeUniqueName(first, 10640, &given);
  MakeUniqueName(second, 19901, &given);
  char next[kUniqueNameSize];
  EXPECT_STREQ(FormatUniqueName(next, 19902), second);
}

TEST(UniqueName, NamesAreFAndUpperCaseHex) {
  UniqueNameSet given;
  for (uint32_t seed = 0; seed < 20000; ++seed) {
    char buffer[kUniqueNameSize];
    std::string name = MakeUniqueName(buffer, seed, &given);
    ASSERT_EQ('F', name[0]);
    ASSERT_GE(name.size(), 3u);
    ASSERT_LE(name.size(), 9u);
    ASSERT_EQ(std::string::npos, name.find_first_not_of("0123456789ABCDEF", 1))
        << name;
  }
  EXPECT_EQ(20000u, given.size());
}

}  // namespace
}  // namespace zemc
