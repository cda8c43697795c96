/*
 * Checks the diagrams built from small hand-made models by flattening them to text. Boxes and
 * Edges write one line per item and sort the lines, so the expected lists do not depend on the
 * order of drawing. The fixture supplies a project with one segment, and each case adds trades,
 * steps and nodes to it before building. The last test needs no model and checks the words of the
 * kinds.
 */
#include "flowchart/diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checks/reachability.h"
#include "harness/model_builder.h"

namespace zemc_test {
namespace {

// Every box as "id kind", with " in:<cluster id>", " grey" and " stub"
// where they apply, sorted.
std::vector<std::string> Boxes(const Diagram& diagram) {
  std::vector<std::string> lines;
  for (const DiagramBox& box : diagram.boxes) {
    std::string line = box.id + " " + BoxKindToken(box.kind);
    // Clusters count from 1 here, with 0 for top level, hence the minus one.
    if (box.cluster != 0) line += " in:" + diagram.clusters[box.cluster - 1].id;
    if (box.unreachable) line += " grey";
    if (box.debugStub) line += " stub";
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Every edge as "from -kind[label]-> to", with the clusters it is clipped
// at, sorted.
std::vector<std::string> Edges(const Diagram& diagram) {
  std::vector<std::string> lines;
  for (const DiagramEdge& edge : diagram.edges) {
    std::string line = diagram.boxes[edge.from].id + " -" +
                       EdgeKindToken(edge.kind) + "[" + edge.label + "]-> " +
                       diagram.boxes[edge.to].id;
    // A suffix is written only for an end clipped at a step's border, so a line without one also
    // asserts that the edge runs to the box itself.
    if (edge.tailCluster != 0) {
      line += " from:" + diagram.clusters[edge.tailCluster - 1].id;
    }
    if (edge.headCluster != 0) {
      line += " to:" + diagram.clusters[edge.headCluster - 1].id;
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class DiagramTest : public ::testing::Test {
 protected:
  DiagramTest() : build_(pool_) {
    Project* project = build_.NewProject();
    segment_ = build_.AddSegment(project, "SEG", "segment");
  }

  // Each pair in `jumps` is a result code and the Id it goes to. A node given no pairs is flagged
  // NoLogic too.
  Node* AddNode(Step* step, uint32_t id, uint32_t type,
                std::vector<std::pair<uint32_t, uint32_t>> jumps = {}) {
    Node* node = build_.AddNode(step, id, type, "node", 0);
    for (const auto& jump : jumps) node->Logic[jump.first] = jump.second;
    node->NoLogic = jumps.empty();
    return node;
  }

  // Must be declared before build_, which is constructed from it; members are initialized in
  // declaration order.
  BlockPool pool_;
  ModelBuilder build_;
  Segment* segment_ = nullptr;
};

// A reference step, a step of nodes with every kind of jump, an
// unreachable step, and jumps to a node and a step that are not there.
// Each step that ends the trade has its own end.
TEST_F(DiagramTest, TradeShowsStepsNodesJumpsAndMarkers) {
  Trade* trade = build_.AddTrade(segment_, "W200", "withdrawal");
  // True goes to step 2; False names step 9, which is never added and so must give a marker.
  build_.AddRefStep(trade, 1, "check", 2, 9, "pkg", "Check");
  // True names the absent step 7, while False is 0 in a trade without a step 0 and so leads to the
  // end.
  Step* work = build_.AddNodeStep(trade, 2, "work", 7, 0);
  AddNode(work, 1, kEntryNode, {{1, 5}});
  // Code 0 of this type is expected as the unlabelled handler edge to node 4, and only code 1 as a
  // plain jump.
  AddNode(work, 5, kExceptionDefaultNode, {{0, 4}, {1, 2}});
  // Codes 0 and 2 share a target and must merge into one edge labelled "0,2"; code 3 names node 8,
  // which does not exist.
  AddNode(work, 2, kListCallNode, {{0, 4}, {1, 3}, {2, 4}, {3, 8}});
  AddNode(work, 3, kTrueExitNode);
  AddNode(work, 4, kFalseExitNode);
  AddNode(work, 6, kTrueExitNode);  // nothing jumps here
  // No step leads here, so its nodes are grey although its entry reaches its exit. Its way out is
  // expected as a flow edge, the kind drawn for a final step, and not as a True and a False edge.
  Step* lost = build_.AddNodeStep(trade, 3, "lost", 0, 0);
  AddNode(lost, 1, kEntryNode, {{1, 2}});
  AddNode(lost, 2, kTrueExitNode);

  const Diagram diagram = BuildTradeDiagram(*trade, 4);
  EXPECT_EQ("t4", diagram.id);
  EXPECT_EQ("W200", diagram.name);
  EXPECT_EQ(trade, diagram.owner);
  // The reference step makes no cluster, so index 0 is step 2 and index 1 is step 3.
  ASSERT_EQ(2u, diagram.clusters.size());
  EXPECT_EQ("t4_s2", diagram.clusters[0].id);
  EXPECT_EQ("2", diagram.clusters[0].number);
  EXPECT_EQ("work", diagram.clusters[0].title);
  EXPECT_FALSE(diagram.clusters[0].unreachable);
  EXPECT_TRUE(diagram.clusters[1].unreachable);
  // Only nodes 6 of step 2 and both nodes of step 3 are grey; the end of the unreachable step is
  // not, since markers are never marked unreachable.
  EXPECT_EQ((std::vector<std::string>{
                "t4_missing_s7 missing",
                "t4_missing_s9 missing",
                "t4_s1 reference_step",
                "t4_s2_end end",
                "t4_s2_missing_n8 missing in:t4_s2",
                "t4_s2_n1 entry in:t4_s2",
                "t4_s2_n2 list_call in:t4_s2",
                "t4_s2_n3 true_exit in:t4_s2",
                "t4_s2_n4 false_exit in:t4_s2",
                "t4_s2_n5 exception_default in:t4_s2",
                "t4_s2_n6 true_exit in:t4_s2 grey",
                "t4_s3_end end",
                "t4_s3_n1 entry in:t4_s3 grey",
                "t4_s3_n2 true_exit in:t4_s3 grey",
                "t4_start start",
            }),
            Boxes(diagram));
  // Node 6 is also a true exit, but the True edge of step 2 leaves from node 3, the lower slot.
  EXPECT_EQ((std::vector<std::string>{
                "t4_s1 -false[False]-> t4_missing_s9",
                "t4_s1 -true[True]-> t4_s2_n1 to:t4_s2",
                "t4_s2_n1 -jump[1]-> t4_s2_n5",
                "t4_s2_n2 -jump[0,2]-> t4_s2_n4",
                "t4_s2_n2 -jump[1]-> t4_s2_n3",
                "t4_s2_n2 -jump[3]-> t4_s2_missing_n8",
                "t4_s2_n3 -true[True]-> t4_missing_s7 from:t4_s2",
                "t4_s2_n4 -false[False]-> t4_s2_end from:t4_s2",
                "t4_s2_n5 -handler[]-> t4_s2_n4",
                "t4_s2_n5 -jump[1]-> t4_s2_n2",
                "t4_s3_n1 -jump[1]-> t4_s3_n2",
                "t4_s3_n2 -flow[]-> t4_s3_end from:t4_s3",
                "t4_start -flow[]-> t4_s1",
            }),
            Edges(diagram));
  // The diagram itself is unsorted: steps are drawn in document order before the start marker, so
  // the first box is step 1.
  const DiagramBox& reference = diagram.boxes[0];
  EXPECT_EQ("1", reference.number);
  EXPECT_EQ("check", reference.title);
  EXPECT_EQ("pkg.Check", reference.detail);
}

// A value of 0 jumps to node 0 when the table holds one, as the writers
// resolve it; a step may jump to itself without leaving its border.
TEST_F(DiagramTest, NodeZeroAndSelfJumps) {
  Trade* trade = build_.AddTrade(segment_, "LOOP", "");
  // True is 0, and with a step 0 present that means a jump to itself instead of to an end.
  Step* step = build_.AddNodeStep(trade, 0, "again", 0, 5);
  AddNode(step, 0, kFalseExitNode);
  // Code 0 of the entry would find node 0 here as well, yet only its code 1 is expected as an
  // edge.
  AddNode(step, 1, kEntryNode, {{1, 2}});
  AddNode(step, 2, kInlineNode, {{1, 3}});  // RET0 is 0: node 0
  AddNode(step, 3, kTrueExitNode);

  const Diagram diagram = BuildTradeDiagram(*trade, 1);
  // The self jump from node 3 to node 1 has neither "from:" nor "to:", while the False edge to the
  // absent step 5 is clipped at the border as usual.
  EXPECT_EQ((std::vector<std::string>{
                "t1_s0_n0 -false[False]-> t1_missing_s5 from:t1_s0",
                "t1_s0_n1 -jump[1]-> t1_s0_n2",
                "t1_s0_n2 -jump[0]-> t1_s0_n0",
                "t1_s0_n2 -jump[1]-> t1_s0_n3",
                "t1_s0_n3 -true[True]-> t1_s0_n1",
                "t1_start -flow[]-> t1_s0_n1 to:t1_s0",
            }),
            Edges(diagram));
}

// Without an exit of its kind, a step's True or False edge leaves from its
// entry; a step without nodes is one box.
TEST_F(DiagramTest, StepsWithoutExitsOrNodes) {
  Trade* trade = build_.AddTrade(segment_, "T", "");
  // True and False both name step 2, which must give two edges, told apart by their kind.
  Step* first = build_.AddNodeStep(trade, 1, "", 2, 2);
  AddNode(first, 1, kEntryNode, {{1, 2}});
  AddNode(first, 2, kListCallNode);
  build_.AddNodeStep(trade, 2, "nothing", 0, 0);

  const Diagram diagram = BuildTradeDiagram(*trade, 1);
  EXPECT_EQ((std::vector<std::string>{
                "t1_s1_n1 entry in:t1_s1",
                "t1_s1_n2 list_call in:t1_s1",
                "t1_s2 empty_step",
                "t1_s2_end end",
                "t1_start start",
            }),
            Boxes(diagram));
  // Both edges to step 2 start at node 1, the entry, because the table has no exit. The target is
  // a single box, so they carry no "to:" part.
  EXPECT_EQ((std::vector<std::string>{
                "t1_s1_n1 -false[False]-> t1_s2 from:t1_s1",
                "t1_s1_n1 -jump[1]-> t1_s1_n2",
                "t1_s1_n1 -true[True]-> t1_s2 from:t1_s1",
                "t1_s2 -flow[]-> t1_s2_end",
                "t1_start -flow[]-> t1_s1_n1 to:t1_s1",
            }),
            Edges(diagram));
}

TEST_F(DiagramTest, ComponentHasNodesOnlyAndDebugStubsAreMarked) {
  Trade* trade = build_.AddTrade(segment_, "T", "");
  // The step only serves to get a node table, which the component borrows below; the trade itself
  // is never drawn.
  Step* step = build_.AddNodeStep(trade, 1, "", 0, 0);
  AddNode(step, 1, kEntryNode, {{1, 2}});
  Node* call = AddNode(step, 2, kComponentCallNode, {{0, 3}, {1, 3}});
  call->Module = build_.Text("pkg");
  call->Method = build_.Text("Debit");
  AddNode(step, 3, kTrueExitNode);
  // Clears all fields first, so that just the three set below carry a value.
  Component component = {};
  component.RefImpl = build_.Text("Debit");
  component.Desp = build_.Text("\xBF\xDB\xBF\xEE");  // GBK
  component.Nodes = step->Nodes;

  Diagram diagram = BuildComponentDiagram(component, 2);
  EXPECT_EQ("c2", diagram.id);
  EXPECT_EQ("Debit", diagram.name);
  EXPECT_EQ("\xE6\x89\xA3\xE6\xAC\xBE", diagram.description);  // UTF-8
  EXPECT_TRUE(diagram.clusters.empty());
  // No line has an "in:" part, as a component's nodes lie at top level.
  EXPECT_EQ((std::vector<std::string>{"c2_n1 entry", "c2_n2 component_call",
                                      "c2_n3 true_exit"}),
            Boxes(diagram));
  EXPECT_EQ((std::vector<std::string>{"c2_n1 -jump[1]-> c2_n2",
                                      "c2_n2 -jump[0,1]-> c2_n3"}),
            Edges(diagram));
  // Boxes are added by ascending Id, so index 1 is node 2.
  EXPECT_EQ("pkg.Debit", diagram.boxes[1].detail);

  // The node is shared with the component's table, but a diagram copies its texts and flags when
  // built, so it has to be built again to show the change.
  call->IsDebug = 1;
  diagram = BuildComponentDiagram(component, 2);
  EXPECT_TRUE(diagram.boxes[1].debugStub);
  EXPECT_EQ("debug stub", diagram.boxes[1].detail);
}

TEST(DiagramKindsTest, EveryKindHasItsWords) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < kBoxKindCount; ++i) {
    const auto kind = static_cast<BoxKind>(i);
    // A kind without a row in the table would have a null token. ASSERT stops the test there,
    // before a string is made from the null pointer below.
    ASSERT_NE(nullptr, BoxKindToken(kind));
    EXPECT_NE(std::string(), BoxKindName(kind));
    tokens.push_back(BoxKindToken(kind));
  }
  for (size_t i = 0; i < kEdgeKindCount; ++i) {
    const auto kind = static_cast<EdgeKind>(i);
    EXPECT_NE(std::string(), EdgeKindName(kind));
    tokens.push_back(EdgeKindToken(kind));
  }
  // adjacent_find compares neighbours only, so the list has to be sorted for equal tokens to meet.
  // Box and edge tokens share one list, so a token used by both enums fails as well.
  std::sort(tokens.begin(), tokens.end());
  EXPECT_EQ(tokens.end(), std::adjacent_find(tokens.begin(), tokens.end()));
}

}  // namespace
}  // namespace zemc_test
