/*
 * Checks CompareOutcomes on hand-made outcomes, without running a compiler: each row of the table
 * gives a before, an after and the exact reason expected, which is empty when the edit may stand.
 */
#include "edit/edit_check.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

// Derives the fields from the messages: one warning for each ": warning: ", and the first line,
// without its line end, as firstProblem. Empty messages give no warnings and an empty
// firstProblem.
CompileOutcome Outcome(bool ok, const std::string& messages) {
  CompileOutcome outcome;
  outcome.ran = true;
  outcome.ok = ok;
  outcome.messages = messages;
  for (size_t at = messages.find(": warning: "); at != std::string::npos;
       at = messages.find(": warning: ", at + 1)) {
    ++outcome.warnings;
  }
  outcome.firstProblem = messages.substr(0, messages.find('\n'));
  return outcome;
}

// As before or better: no failure where there was none, no more warnings;
// a refusal names the first warning the edit adds.
TEST(EditCheckTest, AnEditMustCompileAsBeforeOrBetter) {
  const std::string w1 = "d.xml:3:5: warning: one [W104]\n";
  const std::string w2 = "d.xml:9:5: warning: two [W101]\n";
  // Where before failed, an after that has run is accepted even with warnings or another error.
  const struct {
    CompileOutcome before, after;
    std::string reason;
  } cases[] = {
      {Outcome(true, w1), Outcome(true, w1), ""},
      {Outcome(true, w1 + w2), Outcome(true, w1), ""},
      {Outcome(false, "ERROR: x\n"), Outcome(true, w1), ""},
      {Outcome(false, "ERROR: x\n"), Outcome(false, "ERROR: y\n"), ""},
      {Outcome(true, ""), Outcome(false, "ERROR: CODE=1 DESP=bad\n"),
       "the edited document would no longer compile (ERROR: CODE=1 DESP=bad)"},
      {Outcome(true, w1), Outcome(true, w1 + w2),
       "the edited document would compile with more warnings (d.xml:9:5: warning: two [W101])"},
      {Outcome(true, w1), CompileOutcome{}, "the edited document could not be compiled"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reason, CompareOutcomes(c.before, c.after));
}

}  // namespace
}  // namespace zemc
