#include "checks/reachability.h"

#include "harness/model_builder.h"

namespace zemc_test {
namespace {

std::vector<uint32_t> Reached(const std::vector<bool>& seen) {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < seen.size(); ++id) {
    if (seen[id]) ids.push_back(id);
  }
  return ids;
}

TEST(JumpsTest, NodesReachedFollowTheJumpsEachTypeWrites) {
  BlockPool pool;
  ModelBuilder model(pool);
  Segment* segment = model.AddSegment(model.NewProject(), "S", "seg");
  Trade* trade = model.AddTrade(segment, "T", "trade");
  Step* step = model.AddNodeStep(trade, 1, "step", 0, 0);
  model.AddNode(step, 1, kEntryNode, "entry", 2);
  Node* call = model.AddNode(step, 2, kListCallNode, "call", 3);
  call->Logic[5] = 6;  // a jump of code 5
  model.AddNode(step, 3, kTrueExitNode, "ok", 0);
  model.AddNode(step, 4, kFalseExitNode, "failed", 0);  // failure target
  model.AddNode(step, 5, kTrueExitNode, "unused", 0);
  model.AddNode(step, 6, kInlineNode, "inline", 3)->Logic[0] = 7;
  Node* exit = model.AddNode(step, 7, kTrueExitNode, "exit", 0);
  exit->Logic[1] = 5;  // exits jump nowhere
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 6, 7}),
            Reached(ReachableNodes(*step->Nodes)));
}

// The handler runs only once its Type-6 node has set it: a failure before
// that goes to the false exit.
TEST(JumpsTest, TheHandlerIsReachedOnlyThroughItsExceptionDefaultNode) {
  for (const bool setterReached : {true, false}) {
    BlockPool pool;
    ModelBuilder model(pool);
    Segment* segment = model.AddSegment(model.NewProject(), "S", "seg");
    Step* step =
        model.AddNodeStep(model.AddTrade(segment, "T", "trade"), 1, "s", 0, 0);
    model.AddNode(step, 1, kEntryNode, "entry", setterReached ? 2 : 3);
    Node* handlerSetter = model.AddNode(step, 2, kExceptionDefaultNode, "d", 3);
    handlerSetter->Logic[0] = 9;
    step->Nodes->ExceptionDefault = handlerSetter;
    model.AddNode(step, 3, kTrueExitNode, "ok", 0);
    model.AddNode(step, 9, kTrueExitNode, "handler", 0);
    EXPECT_EQ(setterReached ? (std::vector<uint32_t>{1, 2, 3, 9})
                            : (std::vector<uint32_t>{1, 3}),
              Reached(ReachableNodes(*step->Nodes)))
        << setterReached;
  }
}

// A debug stub's function takes its canned result, which the reader keeps
// as 0 or 1, through the jumps of a call, whatever the stub's Type.
TEST(JumpsTest, ADebugStubJumpsOnTheCodesItsResultCanHold) {
  for (const uint32_t type : {kPlaceholderNode, kComponentCallNode,
                              kListCallNode, kArgCallNode}) {
    BlockPool pool;
    ModelBuilder model(pool);
    Segment* segment = model.AddSegment(model.NewProject(), "S", "seg");
    Step* step =
        model.AddNodeStep(model.AddTrade(segment, "T", "trade"), 1, "s", 0, 0);
    model.AddNode(step, 1, kEntryNode, "entry", 2);
    Node* stub = model.AddNode(step, 2, type, "stub", 4);
    stub->IsDebug = 1;
    stub->Logic[0] = 3;
    stub->Logic[2] = 5;
    model.AddNode(step, 3, kTrueExitNode, "on 0", 0);
    model.AddNode(step, 4, kTrueExitNode, "on 1", 0);
    model.AddNode(step, 5, kTrueExitNode, "on 2", 0);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}),
              Reached(ReachableNodes(*step->Nodes)))
        << type;
  }
}

// The writers name the entry node, the failure target and the first step
// by Id, so a later element of that Id is where the script starts.
TEST(JumpsTest, ReachabilityStartsFromTheRecordsTheScriptCalls) {
  BlockPool pool;
  ModelBuilder model(pool);
  Segment* segment = model.AddSegment(model.NewProject(), "S", "seg");
  Trade* trade = model.AddTrade(segment, "T", "trade");
  model.AddNodeStep(trade, 1, "replaced", 2, 0);
  Step* step = model.AddNodeStep(trade, 1, "runs", 3, 0);
  model.AddNodeStep(trade, 2, "after the replaced one", 0, 0);
  model.AddNodeStep(trade, 3, "after the one that runs", 0, 0);
  EXPECT_EQ((std::vector<uint32_t>{1, 3}),
            Reached(ReachableSteps(*trade->Steps)));

  model.AddNode(step, 1, kEntryNode, "replaced entry", 2);
  model.AddNode(step, 4, kFalseExitNode, "replaced false exit", 0);
  model.AddNode(step, 1, kArgCallNode, "runs first", 3);
  model.AddNode(step, 4, kTrueExitNode, "the failure target", 0)->Logic[1] = 6;
  model.AddNode(step, 2, kTrueExitNode, "after the replaced entry", 0);
  model.AddNode(step, 3, kTrueExitNode, "after the one that runs", 0);
  model.AddNode(step, 6, kTrueExitNode, "after an exit", 0);
  EXPECT_EQ((std::vector<uint32_t>{1, 3, 4}),
            Reached(ReachableNodes(*step->Nodes)));
}

TEST(JumpsTest, StepsReachedFromTheFirstStep) {
  BlockPool pool;
  ModelBuilder model(pool);
  Segment* segment = model.AddSegment(model.NewProject(), "S", "seg");
  Trade* trade = model.AddTrade(segment, "T", "trade");
  model.AddNodeStep(trade, 3, "first", 5, 3);   // retries itself on False
  model.AddNodeStep(trade, 5, "second", 0, 9);  // 9 does not exist
  model.AddNodeStep(trade, 7, "orphan", 3, 0);
  // Reached though final: the writer sends True 0 of a
  // step that is not final to a step 0 when the trade has one.
  model.AddNodeStep(trade, 0, "zero", 0, 0);
  EXPECT_EQ((std::vector<uint32_t>{0, 3, 5}),
            Reached(ReachableSteps(*trade->Steps)));
}

TEST(JumpsTest, ZeroIsAJumpOnlyWhenTheTableHoldsNodeZero) {
  BlockPool pool;
  ModelBuilder model(pool);
  Segment* segment = model.AddSegment(model.NewProject(), "S", "seg");
  Step* step =
      model.AddNodeStep(model.AddTrade(segment, "T", "trade"), 1, "s", 0, 0);
  Node* entry = model.AddNode(step, 1, kEntryNode, "entry", 0);
  EXPECT_FALSE(NamesJump(*entry, 1, *step->Nodes));
  model.AddNode(step, 0, kTrueExitNode, "zero", 0);
  EXPECT_TRUE(NamesJump(*entry, 1, *step->Nodes));
  EXPECT_EQ((std::vector<uint32_t>{0, 1}),
            Reached(ReachableNodes(*step->Nodes)));
}

}  // namespace
}  // namespace zemc_test
