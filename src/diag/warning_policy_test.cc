#include "diag/warning_policy.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace zemc {
namespace {

// The verdict strings below have one letter per code from W101 to W112,
// the flow checks; the migration warnings of -p3 follow from W201.
static_assert(diag::FirstWarningCode() == 101);
static_assert(diag::LastWarningCode(0, diag::kFirstMigrationCode) == 112);
static_assert(diag::FirstWarningCode(diag::kFirstMigrationCode) == 201);
static_assert(diag::LastWarningCode() == 242);
static_assert(diag::IsWarningCode(211) && !diag::IsWarningCode(212) &&
              diag::IsWarningCode(221) && diag::IsWarningCode(231));
static_assert(diag::IsWarningCode(103) && diag::IsWarningCode(109),
              "codes of one compiler only count too");
static_assert(!diag::IsWarningCode(0) && !diag::IsWarningCode(189));

struct PolicyCase {
  std::vector<const char*> arguments;  // one per -w, in order
  bool enabled;
  // 'o' off, 'w' warning, 'e' error, for W101 to W112 and then for a code
  // no warning carries.
  const char* verdicts;
  const char* refused;  // null when every word is taken
};

char Letter(WarningPolicy::Verdict verdict) {
  switch (verdict) {
    case WarningPolicy::Verdict::kOff:
      return 'o';
    case WarningPolicy::Verdict::kWarning:
      return 'w';
    case WarningPolicy::Verdict::kError:
      return 'e';
  }
  return '?';
}

class WarningPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(WarningPolicyTest, AppliesTheWordsInOrder) {
  const PolicyCase& c = GetParam();
  WarningPolicy policy;
  std::string refused = "(none)";
  for (const char* argument : c.arguments) {
    const std::string_view text(argument);
    std::string_view word;
    if (!policy.Apply(text, &word)) {
      // The word is a piece of the argument, for the line that names it.
      EXPECT_TRUE(word.data() >= text.data() &&
                  word.data() + word.size() <= text.data() + text.size());
      refused = std::string(word);
      break;
    }
  }
  EXPECT_EQ(c.refused != nullptr ? c.refused : "(none)", refused);
  EXPECT_EQ(c.enabled, policy.enabled());
  std::string verdicts;
  for (uint32_t code = 101; code <= 112; ++code) {
    verdicts += Letter(policy.VerdictOf(code));
  }
  verdicts += Letter(policy.VerdictOf(500));
  EXPECT_EQ(c.verdicts, verdicts);
}

const PolicyCase kPolicyCases[] = {
    {{}, false, "wwwwwwwwwwwww", nullptr},
    {{"all"}, true, "wwwwwwwwwwwww", nullptr},
    {{"error"}, true, "eeeeeeeeeeeee", nullptr},
    {{"no-W104"}, true, "wwwowwwwwwwww", nullptr},
    {{"error=W101"}, true, "ewwwwwwwwwwww", nullptr},
    {{"no-W103", "no-W109"}, true, "wwowwwwwowwww", nullptr},
    {{"all,error"}, true, "eeeeeeeeeeeee", nullptr},
    {{"all", "error"}, true, "eeeeeeeeeeeee", nullptr},
    // `all` starts over: of -w error -w all the last wins, as it always has.
    {{"error", "all"}, true, "wwwwwwwwwwwww", nullptr},
    {{"no-W104,all"}, true, "wwwwwwwwwwwww", nullptr},
    {{"error,no-W104"}, true, "eeeoeeeeeeeee", nullptr},
    {{"no-W104,error"}, true, "eeeoeeeeeeeee", nullptr},
    {{"no-W104,error=W104"}, true, "wwwewwwwwwwww", nullptr},
    {{"error=W104,no-W104"}, true, "wwwowwwwwwwww", nullptr},
    {{"all,no-W101,no-W112,error=W106"}, true, "owwwwewwwwwow", nullptr},
    // A refused word ends the parse; the words before it stay applied.
    {{"eror"}, false, "wwwwwwwwwwwww", "eror"},
    {{"all,eror,error"}, true, "wwwwwwwwwwwww", "eror"},
    {{"error", "no-W999", "all"}, true, "eeeeeeeeeeeee", "no-W999"},
    {{""}, false, "wwwwwwwwwwwww", ""},
    {{"all,"}, true, "wwwwwwwwwwwww", ""},
    {{",all"}, false, "wwwwwwwwwwwww", ""},
    {{"all,,error"}, true, "wwwwwwwwwwwww", ""},
    {{"ERROR"}, false, "wwwwwwwwwwwww", "ERROR"},
    {{" all"}, false, "wwwwwwwwwwwww", " all"},
    {{"error=all"}, false, "wwwwwwwwwwwww", "error=all"},
    {{"error="}, false, "wwwwwwwwwwwww", "error="},
    {{"no-"}, false, "wwwwwwwwwwwww", "no-"},
    {{"no-W"}, false, "wwwwwwwwwwwww", "no-W"},
    {{"no-W100"}, false, "wwwwwwwwwwwww", "no-W100"},
    {{"error=W113"}, false, "wwwwwwwwwwwww", "error=W113"},
    {{"no-W189"}, false, "wwwwwwwwwwwww", "no-W189"},
    {{"no-w104"}, false, "wwwwwwwwwwwww", "no-w104"},
    {{"no-104"}, false, "wwwwwwwwwwwww", "no-104"},
    {{"no-W0104"}, false, "wwwwwwwwwwwww", "no-W0104"},
    {{"no-W+104"}, false, "wwwwwwwwwwwww", "no-W+104"},
    {{"no-W104x"}, false, "wwwwwwwwwwwww", "no-W104x"},
    {{"no-W104 "}, false, "wwwwwwwwwwwww", "no-W104 "},
    {{"no-W1O4"}, false, "wwwwwwwwwwwww", "no-W1O4"},
    {{"error:W104"}, false, "wwwwwwwwwwwww", "error:W104"},
    // 2^32 + 101 must not wrap round to W101.
    {{"no-W4294967397"}, false, "wwwwwwwwwwwww", "no-W4294967397"},
    {{"no-W99999999999999999999"}, false, "wwwwwwwwwwwww",
     "no-W99999999999999999999"},
};

// The migration warnings are switched like any other.
TEST(WarningPolicy, SwitchesTheMigrationWarnings) {
  WarningPolicy policy;
  std::string_view refused;
  ASSERT_TRUE(policy.Apply("all,no-W201,error=W242", &refused));
  EXPECT_EQ(policy.VerdictOf(201), WarningPolicy::Verdict::kOff);
  EXPECT_EQ(policy.VerdictOf(221), WarningPolicy::Verdict::kWarning);
  EXPECT_EQ(policy.VerdictOf(242), WarningPolicy::Verdict::kError);
  ASSERT_TRUE(policy.Apply("error", &refused));
  EXPECT_EQ(policy.VerdictOf(210), WarningPolicy::Verdict::kError);
  EXPECT_FALSE(policy.Apply("no-W212", &refused));
  EXPECT_EQ(refused, "no-W212");
}

INSTANTIATE_TEST_SUITE_P(Diag, WarningPolicyTest,
                         ::testing::ValuesIn(kPolicyCases));

}  // namespace
}  // namespace zemc
