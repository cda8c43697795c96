#include "flowchart/step_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace zemc {
namespace {

// A trade of `frames` steps drawn as frames of `nodes` boxes each, then
// (with `call`) one step drawn as one box (a component call).
class Trade {
 public:
  Trade(size_t frames, size_t nodes, bool call = true) {
    document_.kind = DocumentKind::kProject;
    Diagram trade;
    trade.id = "t1";
    trade.name = "W200";
    for (size_t s = 1; s <= frames; ++s) {
      DiagramCluster frame;
      frame.id = "t1_s" + std::to_string(s);
      frame.number = std::to_string(s);
      trade.clusters.push_back(frame);
      for (size_t n = 1; n <= nodes; ++n) {
        DiagramBox box;
        box.id = frame.id + "_n" + std::to_string(n);
        box.cluster = s;
        trade.boxes.push_back(box);
      }
    }
    if (call) {
      DiagramBox box;
      box.id = "t1_s" + std::to_string(frames + 1);
      box.number = std::to_string(frames + 1);
      box.step = &step_;
      trade.boxes.push_back(box);
    }
    document_.diagrams.push_back(trade);
    document_.findings.emplace_back();
    document_.errors.emplace_back();
    document_.details.emplace_back();
  }

  FlowDocument& document() { return document_; }

 private:
  Step step_;
  FlowDocument document_;
};

TEST(StepPagesTest, ATradeGetsPagesPerStepPastItsSize) {
  struct Case {
    size_t frames, nodes;
    bool call, paged;
  };
  // Steps count the one drawn as a box; boxes count it too. One step is
  // never split.
  const Case cases[] = {
      {99, 1, true, false},    {100, 1, true, true},
      {101, 1, false, true},   {1, 3000, false, false},
      {1, 3000, true, true},   {2, 1249, true, false},
      {2, 1250, true, true},
  };
  for (const Case& c : cases) {
    Trade trade(c.frames, c.nodes, c.call);
    EXPECT_EQ(c.paged, HasStepPages(trade.document(), 0))
        << c.frames << " steps of " << c.nodes;
  }
}

// Each step keeps its own boxes and the jumps between them; a jump in its
// details to another step leads to that step's page, one inside it stays
// on the page; a finding goes with the step it is about.
TEST(StepPagesTest, EachStepIsADiagramOfItsOwn) {
  Trade trade(2, 2);
  FlowDocument& document = trade.document();
  Diagram& diagram = document.diagrams[0];
  DiagramEdge inside;
  inside.from = 0;
  inside.to = 1;
  DiagramEdge across;
  across.from = 1;
  across.to = 2;
  across.kind = EdgeKind::kTrue;
  across.tailCluster = 1;
  across.headCluster = 2;
  diagram.edges = {inside, across};
  BoxDetails step1;
  step1.id = "t1_s1";
  step1.fields.push_back({"True", {"Step 2"}, false, {"t1_s2"}});
  BoxDetails node;
  node.id = "t1_s1_n1";
  node.fields.push_back({"Logic", {"RET1 -> 2", "RET0 -> 5"}, true,
                         {"t1_s1_n2", "t1_s3"}});
  document.details[0] = {step1, node};
  document.findings[0].push_back({104, 1, 1, "not reached", "t1_s2_n2"});

  const FlowDocument steps = StepDocument(document, 0);
  ASSERT_EQ(3u, steps.diagrams.size());
  EXPECT_EQ("W200 \xC2\xB7 Step 1", steps.diagrams[0].name);
  EXPECT_EQ("t1_s3", steps.diagrams[2].id);
  ASSERT_EQ(2u, steps.diagrams[0].boxes.size());
  EXPECT_EQ(1u, steps.diagrams[0].edges.size());
  EXPECT_EQ(1u, steps.diagrams[2].boxes.size());
  ASSERT_EQ(2u, steps.details[0].size());
  EXPECT_EQ("t1_s2.html#t1_s2", steps.details[0][0].fields[0].links[0]);
  EXPECT_EQ("t1_s1_n2", steps.details[0][1].fields[0].links[0]);
  EXPECT_EQ("t1_s3.html#t1_s3", steps.details[0][1].fields[0].links[1]);
  EXPECT_TRUE(steps.findings[0].empty());
  ASSERT_EQ(1u, steps.findings[1].size());
  EXPECT_EQ("t1_s2.html#t1_s2_n2",
            StepPageIndex(steps).at(steps.findings[1][0].box));
}

}  // namespace
}  // namespace zemc
