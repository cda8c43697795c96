#include "flowchart/graphviz_renderer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace zemc {
namespace {

DiagramBox Box(const std::string& id, BoxKind kind, size_t cluster,
               const std::string& title) {
  DiagramBox box;
  box.id = id;
  box.kind = kind;
  box.cluster = cluster;
  box.number = "7";
  box.title = title;
  return box;
}

DiagramEdge Edge(const std::string& id, size_t from, size_t to, EdgeKind kind,
                 const std::string& label) {
  DiagramEdge edge;
  edge.id = id;
  edge.from = from;
  edge.to = to;
  edge.kind = kind;
  edge.label = label;
  return edge;
}

// Two steps: a cluster with an entry and a greyed debug stub, then a
// reference step; texts that Graphviz would otherwise take as markup or
// as its own escapes.
Diagram SmallDiagram() {
  Diagram diagram;
  diagram.id = "t9";
  diagram.name = "W200";
  DiagramCluster step;
  step.id = "t9_s1";
  step.number = "1";
  step.title = "first & <only>";
  diagram.clusters.push_back(step);
  diagram.boxes.push_back(Box("t9_s1_n1", BoxKind::kEntry, 1, "\\N \\G"));
  DiagramBox stub = Box("t9_s1_n2", BoxKind::kListCall, 1, "a \"quoted\" <b>");
  stub.detail = "debug stub";
  stub.debugStub = true;
  stub.unreachable = true;
  diagram.boxes.push_back(stub);
  DiagramBox reference =
      Box("t9_s2", BoxKind::kReferenceStep, 0, "\xE4\xBD\x99\xE9\xA2\x9D");
  reference.detail = "pkg.Check";
  diagram.boxes.push_back(reference);
  diagram.edges.push_back(Edge("e1", 0, 1, EdgeKind::kJump, "0,2"));
  diagram.edges.push_back(Edge("e2", 1, 2, EdgeKind::kTrue, "True"));
  diagram.edges.back().tailCluster = 1;
  diagram.edges.push_back(Edge("e3", 0, 1, EdgeKind::kHandler, ""));
  return diagram;
}

int Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                    std::sregex_iterator()));
}

TEST(GraphvizRendererTest, SvgCarriesIdsClassesAndEscapedTexts) {
  GraphvizRenderer renderer;
  std::string svg;
  std::string error;
  ASSERT_TRUE(renderer.Svg(SmallDiagram(), &svg, &error)) << error;
  EXPECT_EQ(1, Count(svg, "<svg "));
  EXPECT_EQ(1, Count(svg, "<g id=\"t9\" class=\"graph\""));
  // The step is a frame, its own drawing placed over it.
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s1\" class=\"node step\""));
  EXPECT_EQ(1,
            Count(svg,
                  "</g>\n<g transform=\"translate\\([0-9.-]+ [0-9.-]+\\)\">\n"
                  "<g id=\"t9_s1_nodes\" class=\"graph\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s1_n1\" class=\"node entry\""));
  EXPECT_EQ(1, Count(svg,
                     "<g id=\"t9_s1_n2\" class=\"node list_call unreachable "
                     "stub\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s2\" class=\"node reference_step\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"e1\" class=\"edge jump\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"e2\" class=\"edge true\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"e3\" class=\"edge handler\""));
  EXPECT_EQ(1, Count(svg, "stroke-dasharray"));  // the handler only
  EXPECT_EQ(1, Count(svg, ">0,2</text>"));
  EXPECT_EQ(1, Count(svg, ">True</text>"));
  EXPECT_EQ(1, Count(svg, "first &amp; &lt;only&gt;"));
  EXPECT_EQ(1, Count(svg, "a &quot;quoted&quot; &lt;b&gt;"));
  EXPECT_EQ(1, Count(svg, R"(\\N \\G)"));  // not the node's or graph's name
  EXPECT_EQ(1, Count(svg, "\xE4\xBD\x99\xE9\xA2\x9D"));
  EXPECT_EQ(1, Count(svg, ">pkg.Check</text>"));
  EXPECT_EQ(1, Count(svg, ">debug stub</text>"));
}

TEST(GraphvizRendererTest, DotTextIsTheGraphWithoutLayout) {
  GraphvizRenderer renderer;
  std::string dot;
  std::string error;
  ASSERT_TRUE(renderer.Dot(SmallDiagram(), &dot, &error)) << error;
  EXPECT_EQ(0u, dot.find("digraph t9 {"));
  EXPECT_EQ(1, Count(dot, "subgraph cluster_t9_s1 \\{"));
  EXPECT_EQ(1, Count(dot, "ltail=cluster_t9_s1"));
  EXPECT_EQ(3, Count(dot, " -> "));
  EXPECT_EQ(0, Count(dot, "\\bpos="));
  EXPECT_EQ(0, Count(dot, "\\bbb="));
}

// A step no path reaches is grey as a frame and inside it: its drawing is
// still placed in the frame, whose class says why it is grey.
TEST(GraphvizRendererTest, UnreachableStepKeepsItsClass) {
  Diagram diagram = SmallDiagram();
  diagram.clusters[0].unreachable = true;
  diagram.boxes[0].unreachable = true;
  GraphvizRenderer renderer;
  std::string svg;
  std::string error;
  ASSERT_TRUE(renderer.Svg(diagram, &svg, &error)) << error;
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s1\" class=\"node step unreachable\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s1_nodes\" class=\"graph\""));
  EXPECT_EQ(1,
            Count(svg, "<g id=\"t9_s1_n1\" class=\"node entry unreachable\""));
  std::string dot;
  ASSERT_TRUE(renderer.Dot(diagram, &dot, &error)) << error;
  EXPECT_EQ(1, Count(dot, "class=\"step unreachable\""));
}

TEST(GraphvizRendererTest, EmptyDiagramStillDraws) {
  GraphvizRenderer renderer;
  Diagram diagram;
  diagram.id = "c1";
  std::string svg;
  std::string error;
  ASSERT_TRUE(renderer.Svg(diagram, &svg, &error)) << error;
  EXPECT_EQ(1, Count(svg, "<g id=\"c1\" class=\"graph\""));
}

}  // namespace
}  // namespace zemc
