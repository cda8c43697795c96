/*
 * Checks the naming functions from both sides: first the exact text of labels, ids and Python
 * names, then that the Split functions recover the parts of such names and refuse near misses. The
 * expected texts are spelled out rather than built from the shared constants, so changing a
 * constant fails here.
 */
#include "model/identity.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace zemc {
namespace {

TEST(Identity, NamesEveryElementInEachForm) {
  // The records below hold plain pointers to these arrays, so the arrays have to live as long as
  // the records.
  char tradeName[] = "W200";
  char desp[] = "desc";
  char refImpl[] = "Debit";
  char unique[] = "F1A2";
  Trade trade = {};
  trade.Name = tradeName;
  trade.Desp = desp;
  Step step = {};
  step.Id = 2;
  Component component = {};
  component.Id = 7;
  component.RefImpl = refImpl;
  component.UniqueName = unique;
  component.Desp = desp;
  // The labels are fed from one builder into the next, so the cases also check that the forms fit
  // together.
  const std::string tradeLabel = TradeLabel(trade.Name);
  const std::string stepLabel = StepLabel(tradeLabel, step.Id);
  const struct {
    // An owned string, because some cases take a member of a temporary ScriptOwnerTexts that is
    // gone before the loop runs.
    std::string got;
    const char* expected;
  } cases[] = {
      {tradeLabel, "Trade(W200)"},
      {stepLabel, "Trade(W200).Step[2]"},
      {NodeLabel(stepLabel, 30), "Trade(W200).Step[2].Node[30]"},
      {NodeLabel(ComponentLabel(refImpl), 3), "Component(Debit).Node[3]"},
      {UserCodeLabel(NodeLabel(stepLabel, 4), false, 1),
       "Trade(W200).Step[2].Node[4].InArg[1]"},
      {UserCodeLabel("N", true, 0), "N.Code[0]"},
      {PyFunctionLabel("Check"), "PyFunction Check"},
      {NodeId(StepId(TradeId(3), 2), 30), "t3_s2_n30"},
      {NodeId(ComponentId(1), 5), "c1_n5"},
      {TradeEntryName(trade), "MW200_ENTRY"},
      {StepFunctionName(trade, step), "TW200_STEP2_IMPL"},
      {NodeFunctionName(StepNodePrefix(trade, step), 9), "TW200_STEP2_NODE9"},
      {NodeFunctionName(ComponentNodePrefix(component), 1),
       "F1A2_Debit_NODE1"},
      {ComponentEntryName(component), "COMP_Debit_ENTRY"},
      {InlineFunctionName("Check"), "INLINE_Check"},
      {ImportedName("acct", "Check"), "acct_Check"},
      {ImportedName(nullptr, "Check"), "Check"},
      {ImportTarget("acct", "Debit", true), "acct.COMP_Debit_ENTRY"},
      {ImportTarget("acct", "Check", false), "acct.Check"},
      {TargetText("acct", "Check"), "acct.Check"},
      {ScriptOwnersOf(trade, step).logic, "Trade(W200:desc).Step[2]"},
      {ScriptOwnersOf(trade, step).type, "Trade(W200:desc)"},
      {ScriptOwnersOf(component).logic, "Component[7]"},
      {ScriptOwnersOf(component).arg, "Component(7)"},
      {ScriptOwnersOf(component).type, "Component(Debit:desc)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Each name the script defines is recognised again, with what it is made
// of, and nothing else is.
TEST(Identity, RecognisesTheNamesItBuilds) {
  std::string_view inside;
  EXPECT_TRUE(SplitTradeEntryName("MW200_ENTRY", &inside));
  EXPECT_EQ(inside, "W200");
  // Fails on length already: six characters, where "M" and "_ENTRY" need seven.
  EXPECT_FALSE(SplitTradeEntryName("M_ENTR", &inside));
  EXPECT_TRUE(SplitComponentEntryName("COMP_Debit_ENTRY", &inside));
  EXPECT_EQ(inside, "Debit");
  // Head and tail both match here, but only by sharing one '_'.
  EXPECT_FALSE(SplitComponentEntryName("COMP_ENTRY", &inside));
  EXPECT_TRUE(SplitInlineFunctionName("INLINE_Check", &inside));
  EXPECT_EQ(inside, "Check");

  // A trade name holding "_STEP" is tried at every split.
  std::vector<std::string> splits;
  // The visitor refuses each split, which drives the search through to the last "_STEP" and makes
  // the whole call false. A visitor returning true would stop it at "A".
  EXPECT_FALSE(SplitStepFunctionName(
      "TA_STEP1_STEP2_IMPL", [&](std::string_view trade, std::string_view) {
        splits.emplace_back(trade);
        return false;
      }));
  EXPECT_EQ(splits, (std::vector<std::string>{"A", "A_STEP1"}));

  // The refused parts cover a leading zero, a missing node Id, a character after the node Id, a
  // missing step Id and a number too large for 32 bits.
  const struct {
    const char* rest;
    bool taken;
    uint32_t step;
    uint32_t node;
  } parts[] = {
      {"2_IMPL", true, 2, UINT32_MAX}, {"2_NODE30", true, 2, 30},
      {"02_IMPL", false, 0, 0},        {"2_NODE", false, 0, 0},
      {"2_NODE3x", false, 0, 0},       {"_IMPL", false, 0, 0},
      {"99999999999_IMPL", false, 0, 0},
  };
  for (const auto& p : parts) {
    SCOPED_TRACE(p.rest);
    uint32_t step = 0;
    uint32_t node = 0;
    EXPECT_EQ(SplitStepPart(p.rest, &step, &node), p.taken);
    // Outputs of a refused part are not compared, since they may be half filled: "2_NODE" sets
    // step to 2 before the node fails.
    if (!p.taken) continue;
    EXPECT_EQ(step, p.step);
    EXPECT_EQ(node, p.node);
  }
  std::string_view unique;
  std::string_view rest;
  // ASSERT rather than EXPECT, because after a refusal both views are still empty and the
  // comparisons below would tell nothing more.
  ASSERT_TRUE(SplitUniqueName("F1A2_Debit_NODE1", &unique, &rest));
  EXPECT_EQ(unique, "F1A2");
  EXPECT_EQ(rest, "Debit_NODE1");
}

}  // namespace
}  // namespace zemc
