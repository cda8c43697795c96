#include "checks/flow_checks.h"

#include <string>
#include <vector>

#include "harness/model_builder.h"

namespace zemc_test {
namespace {

std::vector<std::string> Texts(const std::vector<Finding>& findings) {
  std::vector<std::string> texts;
  for (const Finding& f : findings) {
    texts.push_back("W" + std::to_string(f.code) + " " + f.text);
  }
  return texts;
}

class FlowChecksTest : public testing::Test {
 protected:
  FlowChecksTest() : model_(pool_) {
    project_ = model_.NewProject();
    segment_ = model_.AddSegment(project_, "S", "seg");
    trade_ = model_.AddTrade(segment_, "T", "trade");
  }

  // A node step whose entry goes to a true exit.
  Step* SimpleStep(uint32_t id, uint32_t onTrue, uint32_t onFalse) {
    Step* step = model_.AddNodeStep(trade_, id, "s", onTrue, onFalse);
    model_.AddNode(step, 1, kEntryNode, "entry", 2);
    model_.AddNode(step, 2, kTrueExitNode, "ok", 0);
    return step;
  }

  std::vector<std::string> Check(bool virtualMode = false) {
    return Texts(CheckProject(*project_, virtualMode));
  }

  BlockPool pool_;
  ModelBuilder model_;
  Project* project_;
  Segment* segment_;
  Trade* trade_;
};

// False 0 ends the trade on False, as True 0 does on True: a step that is
// not the last may do so, and -w error must not refuse it.
TEST_F(FlowChecksTest, AZeroStepJumpEndsTheTrade) {
  SimpleStep(1, 2, 0);
  SimpleStep(2, 0, 0);
  EXPECT_EQ(std::vector<std::string>{}, Check());
}

TEST_F(FlowChecksTest, AFirstStepOfIdZeroGetsItsNodeChecks) {
  Step* step = SimpleStep(0, 0, 0);
  step->Nodes->Slots[2]->Logic[0] = 9;  // an exit's jumps are not written
  model_.AddNode(step, 3, kListCallNode, "call", 8);
  EXPECT_EQ((std::vector<std::string>{
                "W101 Trade(T).Step[0].Node[3]: RET1 jumps to node 8, which "
                "the step does not have",
                "W104 Trade(T).Step[0].Node[3] is not reached from the entry "
                "node"}),
            Check());
}

// A debug node stands in for its whole node: under virtual mode a
// debug-flagged inline node calls no function, so none is missing.
TEST_F(FlowChecksTest, ADebugInlineNodeCallsNoFunction) {
  Step* step = SimpleStep(1, 0, 0);
  step->Nodes->Slots[1]->Logic[1] = 3;
  Node* inlined = model_.AddNode(step, 3, kInlineNode, "debug inline", 2);
  inlined->Method = model_.Text("Pick");
  inlined->IsDebug = 1;
  EXPECT_EQ(std::vector<std::string>{}, Check(true));
  inlined->IsDebug = 0;
  EXPECT_EQ(std::vector<std::string>{
                "W106 Trade(T).Step[1].Node[3]: no PyFunction defines the "
                "inline function Pick"},
            Check(true));
}

}  // namespace
}  // namespace zemc_test
