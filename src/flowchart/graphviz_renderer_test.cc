#include "flowchart/graphviz_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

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

// An edge named from its ends as zemflow names them.
DiagramEdge* AddEdge(Diagram* diagram, size_t from, size_t to, EdgeKind kind,
                     const std::string& label) {
  diagram->edges.push_back(Edge(diagram->boxes[from].id + "__" +
                                    EdgeKindToken(kind) + "__" +
                                    diagram->boxes[to].id,
                                from, to, kind, label));
  return &diagram->edges.back();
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
  EXPECT_EQ(1, Count(svg,
                     "</a>\n</g>\n</g>\n"
                     "<g transform=\"translate\\([0-9.-]+ [0-9.-]+\\)\">\n"
                     "<g id=\"t9_s1_nodes\" class=\"graph\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s1_n1\" class=\"node entry\""));
  EXPECT_EQ(1, Count(svg,
                     "<g id=\"t9_s1_n2\" class=\"node list_call unreachable "
                     "stub\""));
  EXPECT_EQ(1, Count(svg, "<g id=\"t9_s2\" class=\"node reference_step\""));
  // An edge names the boxes and steps it joins as classes too (Graphviz
  // writes a '-' as a reference).
  EXPECT_EQ(1, Count(svg,
                     "<g id=\"e1\" class=\"edge jump from&#45;t9_s1_n1 "
                     "to&#45;t9_s1_n2\""));
  EXPECT_EQ(1, Count(svg,
                     "<g id=\"e2\" class=\"edge true from&#45;t9_s1_n2 from&#45;t9_s1 "
                     "to&#45;t9_s2\""));
  EXPECT_EQ(1, Count(svg,
                     "<g id=\"e3\" class=\"edge handler from&#45;t9_s1_n1 "
                     "to&#45;t9_s1_n2\""));
  EXPECT_EQ(1, Count(svg, "stroke-dasharray"));  // the handler only
  EXPECT_EQ(1, Count(svg, ">0,2</text>"));
  EXPECT_EQ(1, Count(svg, ">True</text>"));
  // Texts in the label and in the tooltip.
  EXPECT_EQ(2, Count(svg, "first &amp; &lt;only&gt;"));
  EXPECT_EQ(2, Count(svg, "a &quot;quoted&quot; &lt;b&gt;"));
  EXPECT_EQ(1, Count(svg, R"(\\N \\G)"));  // not the node's or graph's name
  EXPECT_EQ(2, Count(svg, "\xE4\xBD\x99\xE9\xA2\x9D"));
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

// Where a node or edge lies in an SVG the renderer wrote, in the
// coordinates of the whole picture.
struct Extent {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  double centre() const { return (left + right) / 2; }
};

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> numbers;
  const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stod(it->str()));
  }
  return numbers;
}

// The offsets of a step's drawing, placed into its frame: the group that
// moves it, then the drawing's own graph group.
void AddOffsets(const std::string& svg, const std::string& drawing, double* x,
                double* y) {
  const size_t graph = svg.find("<g id=\"" + drawing + "\" class=\"graph\"");
  ASSERT_NE(std::string::npos, graph) << drawing;
  const size_t move = svg.rfind("<g transform=\"translate(", graph);
  ASSERT_NE(std::string::npos, move);
  for (size_t at : {move, svg.find("translate(", graph)}) {
    const std::vector<double> offset =
        Numbers(svg.substr(at, svg.find(')', at) - at));
    ASSERT_LE(2u, offset.size());
    *x += offset[offset.size() - 2];
    *y += offset.back();
  }
}

// The bounds of a node's outline; `drawing` names the step drawing the
// node is in, if any.
Extent NodeExtent(const std::string& svg, const std::string& id,
                  const std::string& drawing = "") {
  Extent extent;
  const size_t group = svg.find("<g id=\"" + id + "\" class=\"node");
  EXPECT_NE(std::string::npos, group) << id;
  if (group == std::string::npos) return extent;
  const size_t end = svg.find("</g>", group);
  const std::string body = svg.substr(group, end - group);
  std::vector<double> numbers;
  const size_t ellipse = body.find("<ellipse");
  if (ellipse != std::string::npos) {
    // The match views the tag's text, which must outlive it.
    const std::string tag = body.substr(ellipse, body.find('>', ellipse));
    std::smatch found;
    std::regex_search(tag, found,
                      std::regex("cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" "
                                 "rx=\"([-0-9.]+)\" ry=\"([-0-9.]+)\""));
    const double cx = std::stod(found[1]), cy = std::stod(found[2]);
    const double rx = std::stod(found[3]), ry = std::stod(found[4]);
    numbers = {cx - rx, cy - ry, cx + rx, cy + ry};
  } else {
    const size_t points = body.find(" points=\"") != std::string::npos
                              ? body.find(" points=\"")
                              : body.find(" d=\"");
    EXPECT_NE(std::string::npos, points) << id;
    if (points == std::string::npos) return extent;
    const size_t start = body.find('"', points) + 1;
    numbers = Numbers(body.substr(start, body.find('"', start) - start));
  }
  double x = 0;
  double y = 0;
  if (!drawing.empty()) AddOffsets(svg, drawing, &x, &y);
  extent.left = extent.top = 1e18;
  extent.right = extent.bottom = -1e18;
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
    extent.left = std::min(extent.left, numbers[i] + x);
    extent.right = std::max(extent.right, numbers[i] + x);
    extent.top = std::min(extent.top, numbers[i + 1] + y);
    extent.bottom = std::max(extent.bottom, numbers[i + 1] + y);
  }
  return extent;
}

// Where an edge's line starts.
std::pair<double, double> EdgeStart(const std::string& svg,
                                    const std::string& id) {
  const size_t group = svg.find("<g id=\"" + id + "\" class=\"edge");
  EXPECT_NE(std::string::npos, group) << id;
  if (group == std::string::npos) return {0, 0};
  const size_t path = svg.find(" d=\"M", group);
  const std::vector<double> start =
      Numbers(svg.substr(path + 5, svg.find('C', path) - path - 5));
  return {start.at(0), start.at(1)};
}

// A step of `calls` list calls as the banks write them, drawn as a
// component: each call goes on with code 1 and fails with code 0 to the
// false exit, and so does the exception default's handler.
Diagram ChainDiagram(size_t calls) {
  Diagram diagram;
  diagram.id = "c1";
  diagram.name = "CHAIN";
  const auto add = [&](BoxKind kind) {
    const size_t number = diagram.boxes.size() + 1;
    DiagramBox box = Box("c1_n" + std::to_string(number), kind, 0, "node");
    box.number = std::to_string(number);
    diagram.boxes.push_back(box);
    return diagram.boxes.size() - 1;
  };
  const auto jump = [&](size_t from, size_t to, EdgeKind kind,
                        const std::string& label) {
    AddEdge(&diagram, from, to, kind, label);
  };
  add(BoxKind::kEntry);
  add(BoxKind::kExceptionDefault);
  for (size_t i = 0; i < calls; ++i) add(BoxKind::kListCall);
  const size_t trueExit = add(BoxKind::kTrueExit);
  const size_t falseExit = add(BoxKind::kFalseExit);
  jump(0, 1, EdgeKind::kJump, "1");
  jump(1, 2, EdgeKind::kJump, "1");
  jump(1, falseExit, EdgeKind::kHandler, "");
  for (size_t call = 2; call < 2 + calls; ++call) {
    jump(call, falseExit, EdgeKind::kJump, "0");
    jump(call, call + 1 == 2 + calls ? trueExit : call + 1, EdgeKind::kJump,
         "1");
  }
  return diagram;
}

// Every call of a long chain fails to the false exit at the bottom. Drawn
// as lines, those jumps made dot place about n * n / 2 hidden nodes; as
// goto markers beside their calls, the objects dot places stay a few per
// box, and the chain stands in one column.
TEST(GraphvizRendererTest, LongStepIsLinearAndUpright) {
  for (size_t calls : {60, 300}) {
    const Diagram diagram = ChainDiagram(calls);
    GraphvizRenderer renderer;
    std::string svg;
    std::string error;
    ASSERT_TRUE(renderer.Svg(diagram, &svg, &error)) << error;
    const size_t boxes = diagram.boxes.size();
    EXPECT_EQ(1u, renderer.census().layouts);
    EXPECT_LE(renderer.census().nodes, 2 * boxes) << calls;
    EXPECT_LE(renderer.census().placed, 2 * boxes) << calls;
    // The handler and all calls but the last two end in goto markers
    // naming the false exit; their edges keep their ids and codes.
    const std::string falseExit = diagram.boxes[boxes - 1].id;
    const std::string number = diagram.boxes[boxes - 1].number;
    EXPECT_EQ(static_cast<int>(calls) - 1, Count(svg, "class=\"node goto\""));
    for (size_t call = 2; call < calls; ++call) {
      const std::string edge = diagram.boxes[call].id + "__jump__" + falseExit;
      const size_t marker =
          svg.find("<g id=\"" + edge + "__goto\" class=\"node goto\"");
      ASSERT_NE(std::string::npos, marker) << edge;
      const std::string text =
          svg.substr(marker, svg.find("</g>", marker) - marker);
      EXPECT_NE(std::string::npos,
                text.find(">\xE2\x86\x92 " + number + " node</text>"))
          << edge;
      const size_t line = svg.find("<g id=\"" + edge + "\" class=\"edge jump ");
      ASSERT_NE(std::string::npos, line) << edge;
      EXPECT_NE(
          std::string::npos,
          svg.substr(line, svg.find("<!--", line) - line).find(">0</text>"));
    }
    const double column = NodeExtent(svg, diagram.boxes[0].id).centre();
    for (size_t box = 1; box + 1 < boxes; ++box) {
      EXPECT_NEAR(column, NodeExtent(svg, diagram.boxes[box].id).centre(), 0.5)
          << diagram.boxes[box].id;
    }
    const Extent trueExit = NodeExtent(svg, diagram.boxes[boxes - 2].id);
    const Extent failed = NodeExtent(svg, falseExit);
    EXPECT_NEAR(trueExit.top, failed.top, 0.5);  // both in the last row
  }
}

// A trade of four steps, the third one no path reaches: the steps stand in
// one column in document order below the start, and True and False leave
// each step under the exit they leave from.
TEST(GraphvizRendererTest, TradeIsAColumnOfSteps) {
  Diagram diagram;
  diagram.id = "t1";
  diagram.name = "T";
  std::vector<size_t> entry, trueExit, falseExit;
  const auto edge = [&](size_t from, size_t to, EdgeKind kind,
                        const std::string& label) {
    return AddEdge(&diagram, from, to, kind, label);
  };
  for (size_t step = 1; step <= 4; ++step) {
    DiagramCluster cluster;
    cluster.id = "t1_s" + std::to_string(step);
    cluster.number = std::to_string(step);
    cluster.title = "step";
    cluster.unreachable = step == 3;
    diagram.clusters.push_back(cluster);
    const auto add = [&](BoxKind kind, const std::string& node) {
      diagram.boxes.push_back(
          Box(cluster.id + "_n" + node, kind, step, "node " + node));
      diagram.boxes.back().unreachable = cluster.unreachable;
      return diagram.boxes.size() - 1;
    };
    entry.push_back(add(BoxKind::kEntry, "1"));
    const size_t call = add(BoxKind::kListCall, "2");
    trueExit.push_back(add(BoxKind::kTrueExit, "8"));
    falseExit.push_back(add(BoxKind::kFalseExit, "9"));
    edge(entry.back(), call, EdgeKind::kJump, "1");
    edge(call, trueExit.back(), EdgeKind::kJump, "1");
    edge(call, falseExit.back(), EdgeKind::kJump, "0");
  }
  diagram.boxes.push_back(Box("t1_start", BoxKind::kStart, 0, "start"));
  const size_t start = diagram.boxes.size() - 1;
  diagram.boxes.push_back(Box("t1_s4_end", BoxKind::kEnd, 0, "end"));
  const size_t end = diagram.boxes.size() - 1;
  edge(start, entry[0], EdgeKind::kFlow, "")->headCluster = 1;
  const auto between = [&](size_t from, size_t to, EdgeKind kind) {
    DiagramEdge* line =
        edge(kind == EdgeKind::kTrue ? trueExit[from - 1] : falseExit[from - 1],
             entry[to - 1], kind, kind == EdgeKind::kTrue ? "True" : "False");
    line->id = "t1_s" + std::to_string(from) + "__" + EdgeKindToken(kind) +
               "__t1_s" + std::to_string(to);
    line->tailCluster = from;
    line->headCluster = to;
  };
  between(1, 2, EdgeKind::kTrue);
  between(1, 4, EdgeKind::kFalse);
  between(2, 4, EdgeKind::kTrue);
  between(2, 4, EdgeKind::kFalse);
  between(3, 4, EdgeKind::kTrue);
  between(3, 4, EdgeKind::kFalse);
  edge(trueExit[3], end, EdgeKind::kFlow, "")->tailCluster = 4;

  GraphvizRenderer renderer;
  std::string svg;
  std::string error;
  ASSERT_TRUE(renderer.Svg(diagram, &svg, &error)) << error;
  EXPECT_EQ(4, Count(svg, "_nodes\" class=\"graph\""));
  const Extent first = NodeExtent(svg, "t1_start");
  double above = first.bottom;
  for (size_t step = 1; step <= 4; ++step) {
    const Extent frame = NodeExtent(svg, "t1_s" + std::to_string(step));
    EXPECT_NEAR(first.centre(), frame.centre(), 0.5) << step;
    EXPECT_LT(above, frame.top) << step;
    above = frame.bottom;
  }
  const auto leaves = [&](const std::string& line, size_t step,
                          const std::string& node) {
    const std::string id = "t1_s" + std::to_string(step);
    const Extent exit = NodeExtent(svg, id + "_n" + node, id + "_nodes");
    const auto [x, y] = EdgeStart(svg, line);
    EXPECT_LT(exit.left, x) << line;
    EXPECT_GT(exit.right, x) << line;
    EXPECT_LE(exit.bottom, y) << line;
    EXPECT_GT(exit.bottom + 8, y) << line;
  };
  leaves("t1_s1__true__t1_s2", 1, "8");
  leaves("t1_s1__false__t1_s4", 1, "9");
  leaves("t1_s2__false__t1_s4", 2, "9");
  leaves("t1_s4_n8__flow__t1_s4_end", 4, "8");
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
