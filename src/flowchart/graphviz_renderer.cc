#include "flowchart/graphviz_renderer.h"

#include <gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "flowchart/box_style.h"
#include "flowchart/coverage_paint.h"
#include "flowchart/display_text.h"
#include "flowchart/layout_plan.h"

namespace zemc {
namespace {

constexpr size_t kTitleColumns = 28;   // a node's description
constexpr size_t kDetailColumns = 36;  // what it calls
constexpr size_t kStepColumns = 60;    // a step's description
constexpr size_t kGotoColumns = 24;    // the target a goto marker names
constexpr char kFont[] = "Helvetica";
constexpr char kDetailColour[] = "#455a64";
// From this many nodes on (boxes and goto markers), the placement of a
// step's boxes within their rows stops early: the full search costs time
// growing with the square of the step, for a picture hardly better. A
// trade's frames are placed in full, or its column drifts sideways.
constexpr size_t kLargeGraph = 400;
constexpr char kLargeGraphSearch[] = "0.2";
// How much more dot is to keep an edge of a column upright than others.
constexpr char kColumnWeight[] = "100";

// cgraph takes every name and value as char*, never writing through them.
char* Text(const char* text) { return const_cast<char*>(text); }

// The graph of one diagram, closed with its layout and attributes.
class Graph {
 public:
  explicit Graph(const std::string& name)
      : graph_(agopen(Text(name.c_str()), Agdirected, nullptr)) {}
  ~Graph() {
    if (graph_ != nullptr) agclose(graph_);
  }
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  Agraph_t* get() const { return graph_; }

 private:
  Agraph_t* graph_;
};

void Set(void* object, const char* name, const std::string& value) {
  agsafeset(object, Text(name), Text(value.c_str()), Text(""));
}

// An HTML-like label, which Graphviz takes literally: no backslash escapes,
// and the text is escaped by us alone.
void SetLabel(Agraph_t* graph, void* object, const std::string& html,
              const char* attribute = "label") {
  char* label = agstrdup_html(graph, Text(html.c_str()));
  agsafeset(object, Text(attribute), label, Text(""));
  agstrfree(graph, label);
}

// Label text for Graphviz, which even in HTML-like labels reads "\N" as
// the node's name and "\\" as one backslash.
std::string LabelText(const std::string& text) {
  std::string label;
  for (char c : EscapeMarkup(text)) {
    label += c;
    if (c == '\\') label += c;
  }
  return label;
}

// A tooltip, where Graphviz reads "\N" as the node's name and has no
// escape for a backslash itself: each becomes a fullwidth one.
std::string Tooltip(const std::string& text) {
  std::string tip;
  for (char c : text) {
    if (c == '\\') {
      tip += "\xEF\xBC\xBC";
    } else {
      tip += c;
    }
  }
  return tip;
}

std::string Lines(const std::string& text, size_t columns) {
  std::string html;
  for (const std::string& line : WrapText(text, columns)) {
    if (!html.empty()) html += "<BR/>";
    html += LabelText(line);
  }
  return html;
}

bool IsMarker(BoxKind kind) {
  return kind == BoxKind::kMissing || kind == BoxKind::kStart ||
         kind == BoxKind::kEnd;
}

// The Id in bold before the description, and what the box calls below.
std::string BoxLabel(const DiagramBox& box, const char* detailColour) {
  std::string html;
  if (!IsMarker(box.kind) && !box.number.empty()) {
    html = "<B>" + LabelText(box.number) + "</B>";
  }
  const std::string title = Lines(box.title, kTitleColumns);
  if (!title.empty()) html += (html.empty() ? "" : " ") + title;
  const std::string detail = Lines(box.detail, kDetailColumns);
  if (!detail.empty()) {
    if (!html.empty()) html += "<BR/>";
    html += "<FONT POINT-SIZE=\"9\" COLOR=\"" + std::string(detailColour) +
            "\">" + detail + "</FONT>";
  }
  return html.empty() ? " " : html;
}

// What a box says when the pointer rests on it, in words: the ids are the
// page's business.
std::string BoxTooltip(const DiagramBox& box) {
  if (IsMarker(box.kind)) return box.title;
  std::string tip = box.node != nullptr ? "Node " : "Step ";
  tip += box.number + " (" + BoxKindName(box.kind) + ")";
  if (!box.title.empty()) tip += ": " + box.title;
  if (!box.detail.empty()) tip += " \xE2\x80\x94 " + box.detail;
  return tip;
}

std::string EdgeTooltip(const DiagramEdge& edge) {
  std::string tip = EdgeKindName(edge.kind);
  if (!edge.label.empty() && edge.kind == EdgeKind::kJump) {
    tip += " " + edge.label;
  }
  return tip;
}

std::string StyleWords(const char* border) {
  std::string style = "filled";
  if (*border != '\0') style += std::string(",") + border;
  return style;
}

bool Counted(int64_t hits) { return hits != kNotCounted; }

// The class, colour and words of a count: what a box, step or edge that
// the coverage counts shows instead of its kind's colour.
std::string CoverageClass(int64_t hits) {
  return hits > 0 ? " covered" : " uncovered";
}

const char* CoverageLine(int64_t hits) {
  return hits > 0 ? kCoveredLine : kUncoveredLine;
}

std::string CoverageTip(int64_t hits) {
  return hits > 0 ? " \xE2\x80\x94 taken " + HitsText(hits)
                  : std::string(" \xE2\x80\x94 never taken");
}

std::string CountLabel(int64_t hits) {
  return "<FONT POINT-SIZE=\"9\" COLOR=\"" + std::string(CoverageLine(hits)) +
         "\">" + HitsText(hits) + "</FONT>";
}

void PaintCount(void* object, int64_t hits) {
  Set(object, "color", CoverageLine(hits));
  Set(object, "penwidth", kCoverageWidth);
}

std::string ClusterName(const DiagramCluster& cluster) {
  return "cluster_" + cluster.id;
}

void SetDefaults(Agraph_t* graph, const Diagram& diagram) {
  Set(graph, "id", diagram.id);
  Set(graph, "compound", "true");
  Set(graph, "rankdir", "TB");
  Set(graph, "nodesep", "0.25");
  Set(graph, "ranksep", "0.35");
  Set(graph, "bgcolor", "transparent");
  Set(graph, "fontname", kFont);
  Set(graph, "fontsize", "11");
  agattr(graph, AGNODE, Text("fontname"), Text(kFont));
  agattr(graph, AGNODE, Text("fontsize"), Text("11"));
  agattr(graph, AGNODE, Text("margin"), Text("0.1,0.05"));
  agattr(graph, AGEDGE, Text("fontname"), Text(kFont));
  agattr(graph, AGEDGE, Text("fontsize"), Text("9"));
  agattr(graph, AGEDGE, Text("arrowsize"), Text("0.7"));
}

// With coverage, the diagram's percentages above it and what its colours
// mean. Set once the steps are made: a graph's own attributes are the
// defaults of the subgraphs made after.
void SetHeading(Agraph_t* graph, const Diagram& diagram) {
  if (!diagram.coverage.shown) return;
  Set(graph, "label",
      CoverageHeading(diagram.coverage) +
          "\\lgreen: taken, \xC3\x97 how many times; red: never taken\\l");
  Set(graph, "labelloc", "t");
  Set(graph, "labeljust", "l");
  Set(graph, "fontsize", "12");
}

// A step's Id in bold, then its description.
std::string StepTitle(const DiagramCluster& cluster, size_t columns) {
  std::string title = "<B>Step " + LabelText(cluster.number) + "</B>";
  const std::string text = Lines(cluster.title, columns);
  if (!text.empty()) title += " " + text;
  return title;
}

// What a step looks like, as a cluster or as a frame: its colours, and its
// Id and description as its title.
void DressStep(Agraph_t* graph, void* step, const DiagramCluster& cluster,
               size_t columns) {
  Set(step, "id", cluster.id);
  std::string classes = cluster.unreachable ? "step unreachable" : "step";
  if (cluster.findings != 0) classes += " flagged";
  if (Counted(cluster.hits)) classes += CoverageClass(cluster.hits);
  Set(step, "class", classes);
  std::string tip = "Step " + cluster.number;
  if (!cluster.title.empty()) tip += ": " + cluster.title;
  if (Counted(cluster.hits)) tip += CoverageTip(cluster.hits);
  Set(step, "tooltip", Tooltip(tip));
  if (cluster.step != nullptr) Set(step, "URL", "#details-" + cluster.id);
  Set(step, "style", "rounded,filled");
  Set(step, "fillcolor",
      cluster.unreachable ? kUnreachableStyle.fill : kStepFill);
  Set(step, "color", cluster.unreachable ? kUnreachableStyle.line : kStepLine);
  Set(step, "fontcolor",
      cluster.unreachable ? kUnreachableStyle.text : "#263238");
  if (!Counted(cluster.hits)) {
    SetLabel(graph, step, StepTitle(cluster, columns));
    return;
  }
  PaintCount(step, cluster.hits);
  SetLabel(graph, step,
           StepTitle(cluster, columns) + " " + CountLabel(cluster.hits));
}

Agraph_t* AddCluster(Agraph_t* graph, const DiagramCluster& cluster) {
  Agraph_t* step = agsubg(graph, Text(ClusterName(cluster).c_str()), 1);
  DressStep(graph, step, cluster, kStepColumns);
  Set(step, "labeljust", "l");
  return step;
}

Agnode_t* AddBox(Agraph_t* graph, Agraph_t* owner, const DiagramBox& box) {
  Agnode_t* node = agnode(owner, Text(box.id.c_str()), 1);
  const BoxStyle& style = StyleOf(box.kind);
  const BoxStyle& colours = box.unreachable ? kUnreachableStyle : style;
  std::string classes = BoxKindToken(box.kind);
  if (box.unreachable) classes += " unreachable";
  if (box.debugStub) classes += " stub";
  if (box.findings != 0) classes += " flagged";
  if (Counted(box.hits)) classes += CoverageClass(box.hits);
  Set(node, "id", box.id);
  Set(node, "class", classes);
  Set(node, "tooltip",
      Tooltip(BoxTooltip(box) +
              (Counted(box.hits) ? CoverageTip(box.hits) : "")));
  // Opens what the box holds: the page's details of the box.
  if (box.node != nullptr || box.step != nullptr) {
    Set(node, "URL", "#details-" + box.id);
  }
  Set(node, "shape", style.shape);
  Set(node, "style", StyleWords(style.border));
  Set(node, "fillcolor", colours.fill);
  Set(node, "color", box.debugStub ? kStubLine : colours.line);
  Set(node, "fontcolor", colours.text);
  if (box.debugStub) Set(node, "penwidth", kStubWidth);
  if (IsMarker(box.kind)) Set(node, "fontsize", "9");
  std::string label =
      BoxLabel(box, box.unreachable ? kUnreachableStyle.text : kDetailColour);
  if (Counted(box.hits)) {
    PaintCount(node, box.hits);
    label += "<BR/>" + CountLabel(box.hits);
  }
  SetLabel(graph, node, label);
  return node;
}

// `clusters` is the diagram whose clusters the edge is clipped at, or null
// when the steps are not clusters. `atTail` puts the label by the edge's
// tail rather than where it fits best.
Agedge_t* AddEdge(Agraph_t* graph, const Diagram* clusters, Agnode_t* tail,
                  Agnode_t* head, const DiagramEdge& edge,
                  bool atTail = false) {
  Agedge_t* line = agedge(graph, tail, head, nullptr, 1);
  const EdgeStyle& style = StyleOf(edge.kind);
  Set(line, "id", edge.id);
  const bool counted = Counted(edge.hits);
  Set(line, "class", std::string(EdgeKindToken(edge.kind)) +
                         (counted ? CoverageClass(edge.hits) : ""));
  Set(line, "tooltip",
      Tooltip(EdgeTooltip(edge) + (counted ? CoverageTip(edge.hits) : "")));
  const char* colour = counted ? CoverageLine(edge.hits) : style.color;
  Set(line, "color", colour);
  Set(line, "fontcolor", colour);
  Set(line, "penwidth", counted ? kCoverageWidth : style.width);
  if (style.dashed) Set(line, "style", "dashed");
  // An edge's label proper would take a rank of its own and double the
  // ranks of the whole diagram; an external label is placed afterwards.
  std::string label = LabelText(edge.label);
  if (counted) label += (label.empty() ? "" : " ") + HitsText(edge.hits);
  if (!label.empty()) {
    SetLabel(graph, line, label, atTail ? "taillabel" : "xlabel");
  }
  if (clusters == nullptr) return line;
  if (edge.tailCluster != 0) {
    Set(line, "ltail", ClusterName(clusters->clusters[edge.tailCluster - 1]));
  }
  if (edge.headCluster != 0) {
    Set(line, "lhead", ClusterName(clusters->clusters[edge.headCluster - 1]));
  }
  return line;
}

// A jump too long to draw: a short edge from its node to a marker that
// names the target, in the target's colours with a dashed border; a
// plain box and one line of text, as a long step has one per node. Its id
// is the jump's with "__goto" after it. `beside` puts the marker in its
// node's row, to its right: an edge of length 0 lets it stay there, where
// a subgraph of rank "same" per node would cost Graphviz time growing with
// the square of the step.
Agedge_t* AddGoto(Agraph_t* graph, Agraph_t* owner, const Diagram& diagram,
                  Agnode_t* tail, const DiagramEdge& edge, bool beside,
                  bool atTail = false) {
  const DiagramBox& source = diagram.boxes[edge.from];
  const DiagramBox& target = diagram.boxes[edge.to];
  const std::string id = edge.id + "__goto";
  Agnode_t* marker = agnode(owner, Text(id.c_str()), 1);
  const BoxStyle& colours =
      source.unreachable ? kUnreachableStyle : StyleOf(target.kind);
  Set(marker, "id", id);
  Set(marker, "class", source.unreachable ? "goto unreachable" : "goto");
  Set(marker, "shape", "box");
  Set(marker, "style", StyleWords(kGotoBorder));
  Set(marker, "fillcolor", colours.fill);
  Set(marker, "color", colours.line);
  Set(marker, "fontcolor", colours.text);
  Set(marker, "fontsize", "9");
  Set(marker, "margin", "0.06,0.02");
  Set(marker, "width", "0.3");
  Set(marker, "height", "0.25");
  // Between steps, a jump goes to a step, shown by its Id and title.
  std::string number = IsMarker(target.kind) ? "" : target.number;
  std::string name = target.title;
  bool step = target.kind == BoxKind::kReferenceStep ||
              target.kind == BoxKind::kEmptyStep;
  if (edge.headCluster != 0) {
    const DiagramCluster& cluster = diagram.clusters[edge.headCluster - 1];
    number = cluster.number;
    name = cluster.title;
    step = true;
  }
  Set(marker, "tooltip",
      Tooltip(EdgeTooltip(edge) + " \xE2\x86\x92 " + (step ? "Step " : "") +
              number + (name.empty() ? "" : " " + name)));
  std::string label = "\xE2\x86\x92 ";  // a right arrow
  if (step) label += "Step ";
  if (!number.empty()) label += LabelText(number) + " ";
  const std::vector<std::string> title = WrapText(name, kGotoColumns);
  if (!title.empty()) {
    label += LabelText(title[0]);
    if (title.size() > 1) label += "\xE2\x80\xA6";  // an ellipsis
  }
  SetLabel(graph, marker, label);
  Agedge_t* line = AddEdge(graph, nullptr, tail, marker, edge, atTail);
  if (beside) Set(line, "minlen", "0");
  return line;
}

// The part of a diagram inside one step, as a diagram of its own, with
// where each of its boxes and edges is in the whole.
struct Part {
  Diagram diagram;
  std::vector<size_t> boxes;
  std::vector<size_t> edges;
};

Part StepPart(const Diagram& diagram, size_t cluster) {
  Part part;
  part.diagram.id = diagram.clusters[cluster - 1].id + "_nodes";
  part.diagram.name = diagram.name;
  std::vector<size_t> indexOf(diagram.boxes.size(), 0);
  for (size_t i = 0; i < diagram.boxes.size(); ++i) {
    if (diagram.boxes[i].cluster != cluster) continue;
    indexOf[i] = part.boxes.size();
    part.boxes.push_back(i);
    part.diagram.boxes.push_back(diagram.boxes[i]);
    part.diagram.boxes.back().cluster = 0;
  }
  for (size_t i = 0; i < diagram.edges.size(); ++i) {
    const DiagramEdge& edge = diagram.edges[i];
    if (diagram.boxes[edge.from].cluster != cluster ||
        diagram.boxes[edge.to].cluster != cluster) {
      continue;
    }
    part.edges.push_back(i);
    part.diagram.edges.push_back(edge);
    DiagramEdge& copy = part.diagram.edges.back();
    copy.from = indexOf[edge.from];
    copy.to = indexOf[edge.to];
    copy.tailCluster = copy.headCluster = 0;
  }
  return part;
}

// The plans of a diagram's steps (or of the whole when it has none), for
// each box and edge of the whole.
struct Plans {
  std::vector<bool> far;
  std::vector<bool> straight;
  std::vector<bool> bottom;
};

Plans PlanDiagram(const Diagram& diagram) {
  Plans plans;
  if (diagram.clusters.empty()) {
    LayoutPlan plan = PlanLayout(diagram);
    plans.far = std::move(plan.far);
    plans.straight = std::move(plan.straight);
    plans.bottom = std::move(plan.bottom);
    return plans;
  }
  plans.far.assign(diagram.edges.size(), false);
  plans.straight.assign(diagram.edges.size(), false);
  plans.bottom.assign(diagram.boxes.size(), false);
  for (size_t cluster = 1; cluster <= diagram.clusters.size(); ++cluster) {
    const Part part = StepPart(diagram, cluster);
    const LayoutPlan plan = PlanLayout(part.diagram);
    for (size_t i = 0; i < part.boxes.size(); ++i) {
      plans.bottom[part.boxes[i]] = plan.bottom[i];
    }
    for (size_t i = 0; i < part.edges.size(); ++i) {
      plans.far[part.edges[i]] = plan.far[i];
      plans.straight[part.edges[i]] = plan.straight[i];
    }
  }
  return plans;
}

// The whole diagram as one graph, its steps as clusters. The edges of each
// step's main column weigh most, so that dot draws them upright; without
// clusters, the exits share the last row.
Plans BuildGraph(Agraph_t* graph, const Diagram& diagram) {
  SetDefaults(graph, diagram);
  Plans plans = PlanDiagram(diagram);
  const size_t gotos =
      static_cast<size_t>(std::count(plans.far.begin(), plans.far.end(), true));
  const bool large = diagram.boxes.size() + gotos >= kLargeGraph;
  // Graphviz's first way of ranking frees the edges it made with a loop
  // over all edges for each one, time growing with the square of a step;
  // its newer way does without.
  if (diagram.clusters.empty()) Set(graph, "newrank", "true");
  if (large) {
    Set(graph, "nslimit", kLargeGraphSearch);
    // Labels by their edges' tails, placed each on its own: Graphviz
    // places external labels among all others in time growing faster
    // than the step.
    agattr(graph, AGEDGE, Text("labelangle"), Text("-25"));
    agattr(graph, AGEDGE, Text("labeldistance"), Text("1"));
  }
  std::vector<Agraph_t*> clusters;
  for (const DiagramCluster& cluster : diagram.clusters) {
    clusters.push_back(AddCluster(graph, cluster));
  }
  Agraph_t* exits = nullptr;
  std::vector<Agnode_t*> nodes;
  for (size_t i = 0; i < diagram.boxes.size(); ++i) {
    const DiagramBox& box = diagram.boxes[i];
    Agraph_t* owner = box.cluster != 0 ? clusters[box.cluster - 1] : graph;
    Agnode_t* node = AddBox(graph, owner, box);
    nodes.push_back(node);
    if (plans.bottom[i] && clusters.empty()) {
      if (exits == nullptr) {
        exits = agsubg(graph, Text("exits"), 1);
        Set(exits, "rank", "max");
      }
      agsubnode(exits, node, 1);
    }
  }
  for (size_t i = 0; i < diagram.edges.size(); ++i) {
    const DiagramEdge& edge = diagram.edges[i];
    if (plans.far[i]) {
      const DiagramBox& from = diagram.boxes[edge.from];
      AddGoto(graph, from.cluster != 0 ? clusters[from.cluster - 1] : graph,
              diagram, nodes[edge.from], edge, true, large);
      continue;
    }
    Agedge_t* line =
        AddEdge(graph, &diagram, nodes[edge.from], nodes[edge.to], edge, large);
    if (plans.straight[i]) Set(line, "weight", kColumnWeight);
  }
  SetHeading(graph, diagram);
  return plans;
}

// Laying out a trade a step at a time. Graphviz's dot engine takes time
// growing with the square of a graph of clusters, so each step is laid
// out on its own, and then the trade with each step as one frame of the
// size its layout took; the steps' drawings are put into their frames.

// Points, as Graphviz measures.
struct Size {
  double width = 0;
  double height = 0;
};

constexpr double kPointsPerInch = 72;
constexpr double kTitleLine = 14;  // one line of a frame's title
constexpr double kTitleMargin = 10;
constexpr double kTitleColumnWidth = 6.2;  // a column of 11-point text
constexpr double kSvgPad = 4;              // round a drawing, in its SVG

// The size an SVG document says it has.
Size SvgSize(const std::string& svg) {
  Size size;
  const size_t box = svg.find("viewBox=\"");
  if (box != std::string::npos) {
    double left = 0;
    double top = 0;
    std::sscanf(svg.c_str() + box + 9, "%lf %lf %lf %lf", &left, &top,
                &size.width, &size.height);
  }
  return size;
}

std::string Points(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", points / kPointsPerInch);
  return text;
}

std::string Whole(double points) {
  return std::to_string(std::max(0L, std::lround(points)));
}

// Where a box of a step's drawing lies, from the drawing's top left corner.
struct Spot {
  size_t box = 0;  // in the whole diagram
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// A step's frame: its title above the room its drawing needs, and below
// the drawing one port under each exit that an edge leaves from, so that
// True and False leave the step where its exit is.
struct Frame {
  Size drawing;
  double titleHeight = 0;
  Agnode_t* node = nullptr;
};

std::string PortName(size_t box) { return "x" + std::to_string(box); }

std::string Cell(double width, double height, const std::string& port = "") {
  std::string cell = "<TD FIXEDSIZE=\"TRUE\" WIDTH=\"" + Whole(width) +
                     "\" HEIGHT=\"" + Whole(height) + "\"";
  if (!port.empty()) cell += " PORT=\"" + port + "\"";
  return cell + "></TD>";
}

constexpr char kPlainTable[] =
    "<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLSPACING=\"0\" "
    "CELLPADDING=\"0\">";

// `exits` are in the drawing's last row, from left to right.
Frame AddFrame(Agraph_t* graph, const DiagramCluster& cluster, Size drawing,
               const std::vector<Spot>& exits) {
  Frame frame;
  frame.drawing = drawing;
  const auto columns = static_cast<size_t>(
      std::max(12.0, (drawing.width - 16) / kTitleColumnWidth));
  const std::vector<std::string> lines = WrapText(cluster.title, columns);
  frame.titleHeight =
      kTitleMargin +
      kTitleLine * static_cast<double>(std::max<size_t>(1, lines.size()));
  frame.node = agnode(graph, Text(cluster.id.c_str()), 1);
  Agnode_t* node = frame.node;
  DressStep(graph, node, cluster, columns);
  Set(node, "shape", "box");
  Set(node, "fixedsize", "true");
  const double width = std::round(drawing.width);
  const double height = std::round(drawing.height + frame.titleHeight);
  Set(node, "width", Points(width));
  Set(node, "height", Points(height));
  Set(node, "labelloc", "t");
  if (exits.empty()) return frame;
  // The title goes into the table's first row, the ports into its last.
  double top = exits[0].top;
  for (const Spot& exit : exits) top = std::min(top, exit.top);
  const double exitsTop = std::round(frame.titleHeight + top);
  std::string html = kPlainTable;
  html += "<TR><TD FIXEDSIZE=\"TRUE\" WIDTH=\"" + Whole(width) +
          "\" HEIGHT=\"" + Whole(frame.titleHeight) + "\">" +
          StepTitle(cluster, columns) + "</TD></TR>";
  html += "<TR>" + Cell(width, exitsTop - std::round(frame.titleHeight)) +
          "</TR><TR><TD>" + kPlainTable + "<TR>";
  double x = 0;
  for (const Spot& exit : exits) {
    const double left = std::max(x, std::round(exit.left));
    const double right = std::max(left + 1, std::round(exit.left + exit.width));
    if (left > x) html += Cell(left - x, height - exitsTop);
    html += Cell(right - left, height - exitsTop, PortName(exit.box));
    x = right;
  }
  if (width > x) html += Cell(width - x, height - exitsTop);
  html += "</TR></TABLE></TD></TR></TABLE>";
  SetLabel(graph, node, html);
  return frame;
}

// An edge that keeps `lower` below `upper`, upright.
void Order(Agnode_t* upper, Agnode_t* lower) {
  Agedge_t* order = agedge(agraphof(upper), upper, lower, nullptr, 1);
  Set(order, "style", "invis");
  Set(order, "weight", kColumnWeight);
}

// The trade's column: its start, the step it starts at, then the other
// steps in document order, as indices into `items`.
std::vector<size_t> Column(const Diagram& diagram,
                           const std::vector<size_t>& itemOf) {
  std::vector<size_t> column;
  std::vector<bool> taken(diagram.boxes.size() + diagram.clusters.size());
  const auto add = [&](size_t item) {
    if (!taken[item]) column.push_back(item);
    taken[item] = true;
  };
  for (const DiagramEdge& edge : diagram.edges) {
    if (diagram.boxes[edge.from].kind == BoxKind::kStart) {
      add(itemOf[edge.from]);
      add(itemOf[edge.to]);
    }
  }
  for (size_t i = 0; i < diagram.boxes.size(); ++i) {
    const BoxKind kind = diagram.boxes[i].kind;
    if (diagram.boxes[i].cluster != 0 || kind == BoxKind::kReferenceStep ||
        kind == BoxKind::kEmptyStep) {
      add(itemOf[i]);
    }
  }
  return column;
}

// The trade with each step one frame; edges inside a step are left to the
// step's own drawing. The steps stand in one column, each in a row of its
// own, so that the trade reads downwards whatever its jumps; an edge
// between steps far apart in it ends in a goto marker below its step.
// `exits` are the spots of each step whose boxes have ports, by their
// index in the whole diagram.
std::vector<Frame> BuildFramedGraph(
    Agraph_t* graph, const Diagram& diagram, const std::vector<Size>& drawings,
    const std::vector<std::vector<Spot>>& exits) {
  SetDefaults(graph, diagram);
  // The graph's nodes: each step's frame, then the boxes outside steps.
  std::vector<Frame> frames;
  std::vector<Agnode_t*> items;
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    frames.push_back(
        AddFrame(graph, diagram.clusters[i], drawings[i], exits[i]));
    items.push_back(frames.back().node);
  }
  std::vector<size_t> itemOf;
  for (const DiagramBox& box : diagram.boxes) {
    if (box.cluster != 0) {
      itemOf.push_back(box.cluster - 1);
      continue;
    }
    itemOf.push_back(items.size());
    items.push_back(AddBox(graph, graph, box));
  }
  const std::vector<size_t> column = Column(diagram, itemOf);
  std::vector<long> row(items.size(), -1);
  std::vector<bool> inColumn(items.size(), false);
  // Between two steps a thin row of its own, whose only node is hidden,
  // for the boxes an edge leads to from the step above: dot centres a box
  // in the height of its row, and next to a step's frame, an end would
  // float halfway down the frame.
  for (size_t i = 0; i < column.size(); ++i) {
    row[column[i]] = static_cast<long>(i);
    inColumn[column[i]] = true;
    if (i == 0) continue;
    Agnode_t* above = items[column[i - 1]];
    if (i > 1) {
      const std::string name = diagram.id + "_joint" + std::to_string(i);
      Agnode_t* joint = agnode(graph, Text(name.c_str()), 1);
      Set(joint, "shape", "point");
      Set(joint, "style", "invis");
      Set(joint, "width", "0.01");
      Set(joint, "height", "0.01");
      Set(joint, "label", "");
      Order(above, joint);
      above = joint;
    }
    Order(above, items[column[i]]);
  }
  // The boxes outside the column (ends, missing steps) a row below the
  // lowest step that leads to them.
  std::vector<size_t> between;
  std::vector<std::pair<size_t, size_t>> spans;
  for (size_t i = 0; i < diagram.edges.size(); ++i) {
    const DiagramEdge& edge = diagram.edges[i];
    const size_t from = itemOf[edge.from];
    const size_t to = itemOf[edge.to];
    if (from == to && diagram.boxes[edge.from].cluster != 0) continue;
    between.push_back(i);
    spans.emplace_back(from, to);
  }
  for (const auto& [from, to] : spans) {
    if (!inColumn[to]) row[to] = std::max(row[to], row[from] + 1);
  }
  for (long& r : row) r = std::max(0L, r);
  const std::vector<bool> far = FarEdges(row, spans);
  std::vector<std::string> ports(diagram.boxes.size());
  for (const std::vector<Spot>& spots : exits) {
    for (const Spot& spot : spots) ports[spot.box] = PortName(spot.box);
  }
  for (size_t k = 0; k < between.size(); ++k) {
    const DiagramEdge& edge = diagram.edges[between[k]];
    Agnode_t* tail = items[spans[k].first];
    Agedge_t* line =
        far[k] ? AddGoto(graph, graph, diagram, tail, edge, false)
               : AddEdge(graph, nullptr, tail, items[spans[k].second], edge);
    if (edge.tailCluster != 0 && !ports[edge.from].empty()) {
      Set(line, "tailport", ports[edge.from] + ":s");
    }
  }
  SetHeading(graph, diagram);
  return frames;
}

// Where a step's drawing goes: the top left corner, in the coordinates of
// the trade's SVG (y grows downwards there, upwards in Graphviz).
struct Placement {
  double x = 0;
  double y = 0;
};

Placement PlaceDrawing(const Frame& frame) {
  const pointf centre = ND_coord(frame.node);
  const double height = ND_height(frame.node) * kPointsPerInch;
  return {centre.x - frame.drawing.width / 2,
          -centre.y - height / 2 + frame.titleHeight};
}

// The graph element of a drawing, without the SVG document around it.
std::string GraphElement(const std::string& svg, const std::string& id) {
  const size_t start = svg.find("<g id=\"" + id + "\"");
  const size_t end = svg.rfind("</svg>");
  if (start == std::string::npos || end == std::string::npos) return "";
  return svg.substr(start, end - start);
}

// Where the group that opens at `open` is closed: the "</g>\n" that
// matches it past the groups inside it (a link's, for its tooltip).
size_t GroupEnd(const std::string& svg, size_t open) {
  size_t depth = 0;
  size_t at = open;
  for (;;) {
    const size_t start = svg.find("<g", at + 1);
    const size_t end = svg.find("</g>\n", at + 1);
    if (end == std::string::npos) return end;
    if (start != std::string::npos && start < end) {
      ++depth;
      at = start;
      continue;
    }
    if (depth == 0) return end;
    --depth;
    at = end;
  }
}

// The trade's SVG with each step's drawing after its frame, so that it is
// painted over it. Graphviz writes the frames in an order of its own.
std::string Compose(const std::string& trade, const Diagram& diagram,
                    const std::vector<std::string>& drawings,
                    const std::vector<Placement>& placements) {
  std::unordered_map<std::string, size_t> clusterOf;
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    clusterOf[diagram.clusters[i].id] = i;
  }
  std::string svg;
  svg.reserve(trade.size() + drawings.size() * 4096);
  const std::string frameClass = "\" class=\"node step";
  size_t copied = 0;
  for (size_t at = trade.find(frameClass); at != std::string::npos;
       at = trade.find(frameClass, at + 1)) {
    const size_t open = trade.rfind("<g id=\"", at);
    const size_t end = GroupEnd(trade, open);
    if (open == std::string::npos || end == std::string::npos) continue;
    const auto found = clusterOf.find(trade.substr(open + 7, at - open - 7));
    if (found == clusterOf.end()) continue;
    const size_t i = found->second;
    svg.append(trade, copied, end + 5 - copied);
    copied = end + 5;
    char move[96];
    std::snprintf(move, sizeof move, "<g transform=\"translate(%.2f %.2f)\">\n",
                  placements[i].x, placements[i].y);
    svg += move;
    svg += GraphElement(drawings[i], diagram.clusters[i].id + "_nodes");
    svg += "</g>\n";
  }
  svg.append(trade, copied, std::string::npos);
  return svg;
}

// The SVG without its <title> elements: Graphviz titles every element
// with its name, an id of ours that a reader has no use for; the
// tooltips say what each one is.
std::string WithoutTitles(const std::string& svg) {
  std::string out;
  out.reserve(svg.size());
  size_t copied = 0;
  for (size_t at = svg.find("<title>"); at != std::string::npos;
       at = svg.find("<title>", copied)) {
    const size_t end = svg.find("</title>", at);
    if (end == std::string::npos) break;
    out.append(svg, copied, at - copied);
    copied = end + 8;
    if (copied < svg.size() && svg[copied] == '\n') ++copied;
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

// The message of Graphviz's last error, which it hands over for us to free.
std::string LastError(const std::string& what) {
  std::string message = what;
  char* last = aglasterr();
  if (last != nullptr) {
    message += ": ";
    message += last;
    std::free(last);
    while (!message.empty() && message.back() == '\n') message.pop_back();
  }
  return message;
}

// Graphviz's text plugin keeps a pointer into the font cache of the context
// that last measured a text: once that context is freed, the next one to
// measure text reads freed memory. So one context serves every renderer of
// the process and lives as long as it.
GVC_t* SharedContext() {
  static GVC_t* const context = gvContext();
  return context;
}

}  // namespace

GraphvizRenderer::GraphvizRenderer() : context_(SharedContext()) {
  // Warnings about a layout are no business of the user's; errors are
  // kept for LastError.
  agseterr(AGMAX);
}

GraphvizRenderer::~GraphvizRenderer() = default;

bool GraphvizRenderer::Svg(const Diagram& diagram, std::string* svg,
                           std::string* error) {
  if (context_ == nullptr) {
    *error = "Graphviz could not start";
    return false;
  }
  std::string drawn;
  if (!(diagram.clusters.empty() ? SvgWhole(diagram, &drawn, error)
                                 : SvgByStep(diagram, &drawn, error))) {
    return false;
  }
  *svg = WithoutTitles(drawn);
  return true;
}

bool GraphvizRenderer::SvgWhole(
    const Diagram& diagram, std::string* svg, std::string* error,
    const std::function<void(Agraph_s*)>& afterLayout) {
  Graph graph(diagram.id);
  if (graph.get() != nullptr) BuildGraph(graph.get(), diagram);
  return Render(
      graph.get(), diagram.name,
      [&] {
        if (afterLayout) afterLayout(graph.get());
      },
      svg, error);
}

bool GraphvizRenderer::SvgByStep(const Diagram& diagram, std::string* svg,
                                 std::string* error) {
  // The boxes True, False and the end leave each step from.
  std::vector<bool> leaves(diagram.boxes.size(), false);
  for (const DiagramEdge& edge : diagram.edges) {
    if (edge.tailCluster != 0) leaves[edge.from] = true;
  }
  std::vector<std::string> drawings(diagram.clusters.size());
  std::vector<Size> sizes;
  std::vector<std::vector<Spot>> exits(diagram.clusters.size());
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    const Part part = StepPart(diagram, i + 1);
    const LayoutPlan plan = PlanLayout(part.diagram);
    const auto locate = [&](Agraph_s* graph) {
      const boxf bounds = GD_bb(graph);
      for (size_t box = 0; box < part.boxes.size(); ++box) {
        if (!plan.bottom[box] || !leaves[part.boxes[box]]) continue;
        Agnode_t* node =
            agnode(graph, Text(part.diagram.boxes[box].id.c_str()), 0);
        if (node == nullptr) continue;
        Spot spot;
        spot.box = part.boxes[box];
        spot.width = ND_width(node) * kPointsPerInch;
        spot.height = ND_height(node) * kPointsPerInch;
        spot.left = ND_coord(node).x - spot.width / 2 - bounds.LL.x + kSvgPad;
        spot.top = bounds.UR.y - ND_coord(node).y - spot.height / 2 + kSvgPad;
        exits[i].push_back(spot);
      }
      std::sort(exits[i].begin(), exits[i].end(),
                [](const Spot& a, const Spot& b) { return a.left < b.left; });
    };
    if (!SvgWhole(part.diagram, &drawings[i], error, locate)) return false;
    sizes.push_back(SvgSize(drawings[i]));
  }
  Graph graph(diagram.id);
  std::vector<Frame> frames;
  if (graph.get() != nullptr) {
    frames = BuildFramedGraph(graph.get(), diagram, sizes, exits);
  }
  std::vector<Placement> placements;
  std::string trade;
  const auto place = [&] {
    for (const Frame& frame : frames) placements.push_back(PlaceDrawing(frame));
  };
  if (!Render(graph.get(), diagram.name, place, &trade, error)) return false;
  *svg = Compose(trade, diagram, drawings, placements);
  return true;
}

bool GraphvizRenderer::Render(Agraph_t* graph, const std::string& name,
                              const std::function<void()>& afterLayout,
                              std::string* svg, std::string* error) {
  if (graph == nullptr) {
    *error = "Graphviz could not start";
    return false;
  }
  if (gvLayout(context_, graph, "dot") != 0) {
    *error = LastError("Graphviz could not lay out " + name);
    return false;
  }
  Count(graph);
  afterLayout();
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(context_, graph, "svg", &data, &length);
  if (rendered == 0 && data != nullptr) svg->assign(data, length);
  if (data != nullptr) gvFreeRenderData(data);
  gvFreeLayout(context_, graph);
  if (rendered != 0) {
    *error = LastError("Graphviz could not draw " + name);
    return false;
  }
  return true;
}

void GraphvizRenderer::Count(Agraph_s* graph) {
  ++census_.layouts;
  census_.nodes += static_cast<size_t>(agnnodes(graph));
  if (GD_rank(graph) == nullptr) return;
  for (int rank = GD_minrank(graph); rank <= GD_maxrank(graph); ++rank) {
    census_.placed += static_cast<size_t>(GD_rank(graph)[rank].n);
  }
}

bool GraphvizRenderer::Dot(const Diagram& diagram, std::string* dot,
                           std::string* error) {
  Graph graph(diagram.id);
  if (graph.get() == nullptr) {
    *error = "Graphviz could not start";
    return false;
  }
  BuildGraph(graph.get(), diagram);
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) {
    *error = "no memory for the dot text";
    return false;
  }
  const int written = agwrite(graph.get(), stream);
  const bool closed = std::fclose(stream) == 0;
  if (written == 0 && closed) dot->assign(buffer, size);
  std::free(buffer);
  if (written != 0 || !closed) {
    *error = LastError("Graphviz could not write " + diagram.name);
    return false;
  }
  return true;
}

}  // namespace zemc
