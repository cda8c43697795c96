#include "flowchart/layout_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemc {
namespace {

// A step as the banks write them: an entry, an exception default whose
// handler goes to the false exit, then `calls` calls, each going on with
// code 1 and failing with code 0 to the false exit; the last call ends at
// the true exit. Boxes: 0 entry, 1 exception default, 2 .. calls + 1 the
// calls, then the true and the false exit.
class Chain {
 public:
  explicit Chain(size_t calls) {
    Add(BoxKind::kEntry);
    Add(BoxKind::kExceptionDefault);
    for (size_t i = 0; i < calls; ++i) Add(BoxKind::kListCall);
    trueExit_ = Add(BoxKind::kTrueExit);
    falseExit_ = Add(BoxKind::kFalseExit);
    Jump(0, 1, "1");
    Jump(1, 2, "1");
    Jump(1, falseExit_, "", EdgeKind::kHandler);
    for (size_t i = 0; i < calls; ++i) {
      const size_t call = 2 + i;
      Jump(call, falseExit_, "0");
      Jump(call, i + 1 == calls ? trueExit_ : call + 1, "1");
    }
  }

  size_t Add(BoxKind kind) {
    DiagramBox box;
    box.id = "b" + std::to_string(diagram_.boxes.size());
    box.kind = kind;
    diagram_.boxes.push_back(box);
    return diagram_.boxes.size() - 1;
  }

  size_t Jump(size_t from, size_t to, const std::string& label,
              EdgeKind kind = EdgeKind::kJump) {
    DiagramEdge edge;
    edge.from = from;
    edge.to = to;
    edge.kind = kind;
    edge.label = label;
    diagram_.edges.push_back(edge);
    return diagram_.edges.size() - 1;
  }

  Diagram& diagram() { return diagram_; }
  size_t trueExit() const { return trueExit_; }
  size_t falseExit() const { return falseExit_; }

 private:
  Diagram diagram_;
  size_t trueExit_ = 0;
  size_t falseExit_ = 0;
};

size_t Count(const std::vector<bool>& flags) {
  size_t count = 0;
  for (bool flag : flags) count += flag ? 1 : 0;
  return count;
}

// Each box that edges lead to keeps one of them drawn.
void ExpectEveryBoxJoined(const Diagram& diagram, const LayoutPlan& plan) {
  std::vector<bool> led(diagram.boxes.size(), false);
  std::vector<bool> joined(diagram.boxes.size(), false);
  for (size_t e = 0; e < diagram.edges.size(); ++e) {
    led[diagram.edges[e].to] = true;
    if (!plan.far[e]) joined[diagram.edges[e].to] = true;
  }
  for (size_t box = 0; box < joined.size(); ++box) {
    EXPECT_EQ(led[box], joined[box]) << diagram.boxes[box].id;
  }
}

TEST(LayoutPlanTest, SmallStepKeepsEveryJumpAsALine) {
  Chain chain(6);
  const LayoutPlan plan = PlanLayout(chain.diagram());
  EXPECT_EQ(0u, Count(plan.far));
  EXPECT_TRUE(plan.bottom[chain.trueExit()]);
  EXPECT_TRUE(plan.bottom[chain.falseExit()]);
  EXPECT_EQ(2u, Count(plan.bottom));
  EXPECT_EQ(plan.row[chain.trueExit()], plan.row[chain.falseExit()]);
}

// The failures of a long chain cross the whole step: all but those of the
// last two calls become goto markers, and the chain with its true exit is
// the main column, one row per box.
TEST(LayoutPlanTest, LongChainSendsItsFailuresToGotoMarkers) {
  const size_t calls = 300;
  Chain chain(calls);
  const Diagram& diagram = chain.diagram();
  const LayoutPlan plan = PlanLayout(diagram);
  for (size_t e = 0; e < diagram.edges.size(); ++e) {
    const DiagramEdge& edge = diagram.edges[e];
    const bool lastTwo = edge.from + 2 >= calls + 2;
    EXPECT_EQ(edge.to == chain.falseExit() && !lastTwo, plan.far[e])
        << edge.from << " -> " << edge.to;
    EXPECT_EQ(edge.label == "1", plan.straight[e]) << edge.from;
  }
  for (size_t box = 0; box < diagram.boxes.size(); ++box) {
    EXPECT_EQ(box != chain.falseExit(), plan.column[box]) << box;
    if (box < chain.trueExit()) {
      EXPECT_EQ(static_cast<long>(box), plan.row[box]);
    }
  }
  EXPECT_EQ(plan.row[chain.trueExit()], plan.row[chain.falseExit()]);
  ExpectEveryBoxJoined(diagram, plan);
}

// A retry that jumps back up the whole chain is a goto marker; one that
// goes back a row stays a line. A node no path reaches stands right above
// the node it jumps to, so its jump is short.
TEST(LayoutPlanTest, LoopsAndUnreachableNodes) {
  Chain chain(40);
  const size_t farBack = chain.Jump(41, 2, "2");
  const size_t nearBack = chain.Jump(30, 29, "3");
  const size_t lost = chain.Add(BoxKind::kListCall);
  const size_t lostJump = chain.Jump(lost, 35, "1");
  const LayoutPlan plan = PlanLayout(chain.diagram());
  EXPECT_TRUE(plan.far[farBack]);
  EXPECT_FALSE(plan.far[nearBack]);
  EXPECT_FALSE(plan.far[lostJump]);
  EXPECT_EQ(plan.row[35] - 1, plan.row[lost]);
  EXPECT_FALSE(plan.column[lost]);
  ExpectEveryBoxJoined(chain.diagram(), plan);
}

// When every edge into a box is long, the shortest stays.
TEST(LayoutPlanTest, FarEdgesKeepEachBoxJoined) {
  std::vector<long> row(60);
  std::vector<std::pair<size_t, size_t>> edges;
  for (size_t box = 1; box < row.size(); ++box) {
    row[box] = static_cast<long>(box);
    edges.emplace_back(box - 1, box);
  }
  row.push_back(80);  // only long edges lead here
  for (size_t box = 0; box < 59; ++box) edges.emplace_back(box, 60);
  const std::vector<bool> far = FarEdges(row, edges);
  for (size_t e = 0; e < 59; ++e) EXPECT_FALSE(far[e]);
  for (size_t e = 59; e + 1 < edges.size(); ++e) EXPECT_TRUE(far[e]) << e;
  EXPECT_FALSE(far.back());  // from row 58, the nearest
}

// Where a box has two jumps down, the main column goes on by the one that
// takes code 1, however near the other lands; between two jumps neither of
// which takes it, by the nearer. Boxes: 0 entry, 1 the box with the two
// jumps, 2 near (a row below), 3 far (below 2), 4 the true exit. In either
// order of the jumps.
TEST(LayoutPlanTest, MainColumnChoosesBetweenCompetingJumps) {
  struct Case {
    const char* toNear;
    const char* toFar;
    bool nearFirst;
    size_t expected;  // the box after box 1 on the main column
  };
  const Case cases[] = {
      {"2", "1", true, 3},    {"2", "1", false, 3},  // code 1 wins
      {"1", "2", true, 2},    {"1", "2", false, 2},
      {"2", "3", true, 2},    {"3", "2", false, 2},  // else the nearer
      {"0,1", "2", false, 2}, {"2", "0,1", true, 3},
  };
  for (const Case& c : cases) {
    Chain part(0);
    part.diagram() = Diagram();
    for (BoxKind kind : {BoxKind::kEntry, BoxKind::kListCall,
                         BoxKind::kListCall, BoxKind::kListCall,
                         BoxKind::kTrueExit}) {
      part.Add(kind);
    }
    part.Jump(0, 1, "1");
    size_t toNear = 0;
    size_t toFar = 0;
    if (c.nearFirst) toNear = part.Jump(1, 2, c.toNear);
    toFar = part.Jump(1, 3, c.toFar);
    if (!c.nearFirst) toNear = part.Jump(1, 2, c.toNear);
    part.Jump(2, 3, "1");
    part.Jump(3, 4, "1");
    const LayoutPlan plan = PlanLayout(part.diagram());
    const std::string what = std::string(c.toNear) + " near, " + c.toFar +
                             " far" + (c.nearFirst ? ", near first" : "");
    ASSERT_LT(plan.row[2], plan.row[3]) << what;
    EXPECT_EQ(c.expected == 2, plan.straight[toNear]) << what;
    EXPECT_EQ(c.expected == 3, plan.straight[toFar]) << what;
    EXPECT_EQ(c.expected == 2, plan.column[2]) << what;
    EXPECT_TRUE(plan.column[3]) << what;
  }
}

TEST(LayoutPlanTest, EmptyPartHasAnEmptyPlan) {
  const LayoutPlan plan = PlanLayout(Diagram());
  EXPECT_TRUE(plan.row.empty());
  EXPECT_TRUE(plan.far.empty());
}

}  // namespace
}  // namespace zemc
