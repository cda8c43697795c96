#include "flowchart/graph_builder.h"

#include <algorithm>

#include "flowchart/box_style.h"
#include "flowchart/coverage_paint.h"
#include "flowchart/graph_labels.h"
#include "flowchart/layout_plan.h"

namespace zemc {
namespace {

constexpr char kFont[] = "Helvetica";
constexpr char kDetailColour[] = "#455a64";
// From this many nodes on (boxes and goto markers), the placement of a
// step's boxes within their rows stops early: the full search costs time
// growing with the square of the step, for a picture hardly better. A
// trade's frames are placed in full, or its column drifts sideways.
constexpr size_t kLargeGraph = 400;
constexpr char kLargeGraphSearch[] = "0.2";

std::string StyleWords(const char* border) {
  std::string style = "filled";
  if (*border != '\0') style += std::string(",") + border;
  return style;
}

bool Counted(int64_t hits) { return hits != kNotCounted; }

// What the tests never took is dashed as well as red, so that it shows in
// greyscale and to a reader who does not tell red from green.
void PaintCount(void* object, int64_t hits, const std::string& style) {
  Set(object, "color", CoverageLine(hits));
  Set(object, "penwidth", hits > 0 ? kCoverageWidth : kUncoveredWidth);
  Set(object, "style", hits > 0 ? style : style + ",dashed");
}

// Where an edge leads: the box, or the step's frame it is clipped at.
const std::string& TargetId(const Diagram& diagram, const DiagramEdge& edge) {
  return edge.headCluster != 0 ? diagram.clusters[edge.headCluster - 1].id
                               : diagram.boxes[edge.to].id;
}

// The boxes and steps an edge joins, as classes, so that the page finds
// the edges of a box without knowing how their ids are made.
std::string EndClasses(const Diagram& diagram, const DiagramEdge& edge) {
  std::string classes = " from-" + diagram.boxes[edge.from].id;
  if (edge.tailCluster != 0) {
    classes += " from-" + diagram.clusters[edge.tailCluster - 1].id;
  }
  classes += " to-" + diagram.boxes[edge.to].id;
  if (edge.headCluster != 0) {
    classes += " to-" + diagram.clusters[edge.headCluster - 1].id;
  }
  return classes;
}

std::string ClusterName(const DiagramCluster& cluster) {
  return "cluster_" + cluster.id;
}

}  // namespace

void Set(void* object, const char* name, const std::string& value) {
  agsafeset(object, GraphText(name), GraphText(value.c_str()), GraphText(""));
}

void SetLabel(Agraph_t* graph, void* object, const std::string& html,
              const char* attribute) {
  char* label = agstrdup_html(graph, GraphText(html.c_str()));
  agsafeset(object, GraphText(attribute), label, GraphText(""));
  agstrfree(graph, label);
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
  agattr(graph, AGNODE, GraphText("fontname"), GraphText(kFont));
  agattr(graph, AGNODE, GraphText("fontsize"), GraphText("11"));
  agattr(graph, AGNODE, GraphText("margin"), GraphText("0.1,0.05"));
  agattr(graph, AGEDGE, GraphText("fontname"), GraphText(kFont));
  agattr(graph, AGEDGE, GraphText("fontsize"), GraphText("9"));
  agattr(graph, AGEDGE, GraphText("arrowsize"), GraphText("0.7"));
}

void SetHeading(Agraph_t* graph, const Diagram& diagram) {
  if (!diagram.coverage.shown) return;
  Set(graph, "label",
      CoverageHeading(diagram.coverage) +
          "\\lsolid green: taken, \xC3\x97 how many times; dashed red: never "
          "taken\\l");
  Set(graph, "labelloc", "t");
  Set(graph, "labeljust", "l");
  Set(graph, "fontsize", "12");
}

void DressStep(Agraph_t* graph, void* step, const DiagramCluster& cluster,
               size_t columns) {
  Set(step, "id", cluster.id);
  std::string classes = cluster.unreachable ? "step unreachable" : "step";
  if (cluster.findings != 0) classes += " flagged";
  if (Counted(cluster.hits)) classes += CoverageClass(cluster.hits);
  Set(step, "class", classes);
  std::string tip = StepTooltip(cluster);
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
  PaintCount(step, cluster.hits, "rounded,filled");
  SetLabel(graph, step,
           StepTitle(cluster, columns) + " " + CountLabel(cluster.hits));
}

namespace {

Agraph_t* AddCluster(Agraph_t* graph, const DiagramCluster& cluster) {
  Agraph_t* step = agsubg(graph, GraphText(ClusterName(cluster).c_str()), 1);
  DressStep(graph, step, cluster, kStepColumns);
  Set(step, "labeljust", "l");
  return step;
}

}  // namespace

Agnode_t* AddBox(Agraph_t* graph, Agraph_t* owner, const DiagramBox& box) {
  Agnode_t* node = agnode(owner, GraphText(box.id.c_str()), 1);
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
    PaintCount(node, box.hits, StyleWords(style.border));
    label += "<BR/>" + CountLabel(box.hits);
  }
  SetLabel(graph, node, label);
  return node;
}

// `clusters` is the diagram whose clusters the edge is clipped at, or null
// when the steps are not clusters. `atTail` puts the label by the edge's
// tail rather than where it fits best.
Agedge_t* AddEdge(Agraph_t* graph, const Diagram& diagram,
                  const Diagram* clusters, Agnode_t* tail, Agnode_t* head,
                  const DiagramEdge& edge, bool atTail) {
  Agedge_t* line = agedge(graph, tail, head, nullptr, 1);
  const EdgeStyle& style = StyleOf(edge.kind);
  Set(line, "id", edge.id);
  const bool counted = Counted(edge.hits);
  Set(line, "class",
      std::string(EdgeKindToken(edge.kind)) +
          (counted ? CoverageClass(edge.hits) : "") +
          EndClasses(diagram, edge));
  Set(line, "tooltip",
      Tooltip(EdgeTooltip(edge) + (counted ? CoverageTip(edge.hits) : "")));
  const char* colour = counted ? CoverageLine(edge.hits) : style.color;
  Set(line, "color", colour);
  Set(line, "fontcolor", colour);
  if (counted) {
    Set(line, "penwidth", edge.hits > 0 ? kCoverageWidth : kUncoveredWidth);
    if (edge.hits == 0) Set(line, "style", "dashed");
  } else {
    Set(line, "penwidth", style.width);
    if (style.dashed) Set(line, "style", "dashed");
  }
  // An edge's label proper would take a rank of its own and double the
  // ranks of the whole diagram; an external label is placed afterwards.
  std::string label = LabelText(edge.label);
  if (counted) label += (label.empty() ? "" : " ") + HitsText(edge.hits);
  if (!label.empty()) {
    // A count by the tail, turned off the line, stays clear of its own
    // arrow, where Graphviz puts an external label across it.
    SetLabel(graph, line, label, atTail || counted ? "taillabel" : "xlabel");
    if (counted) {
      Set(line, "labelangle", "-40");
      Set(line, "labeldistance", "2");
    }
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

// A goto marker is in the target's colours with a dashed border; a
// plain box and one line of text, as a long step has one per node. Its id
// is the jump's with "__goto" after it. `beside` puts the marker in its
// node's row, to its right: an edge of length 0 lets it stay there, where
// a subgraph of rank "same" per node would cost Graphviz time growing with
// the square of the step.
Agedge_t* AddGoto(Agraph_t* graph, Agraph_t* owner, const Diagram& diagram,
                  Agnode_t* tail, const DiagramEdge& edge, bool beside,
                  bool atTail) {
  const DiagramBox& source = diagram.boxes[edge.from];
  const DiagramBox& target = diagram.boxes[edge.to];
  const std::string id = edge.id + "__goto";
  Agnode_t* marker = agnode(owner, GraphText(id.c_str()), 1);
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
  Set(marker, "tooltip", Tooltip(GotoTooltip(diagram, edge)));
  // Followed, it leads to its target.
  Set(marker, "URL", "#" + TargetId(diagram, edge));
  SetLabel(graph, marker, GotoLabel(diagram, edge));
  Agedge_t* line = AddEdge(graph, diagram, nullptr, tail, marker, edge, atTail);
  if (beside) Set(line, "minlen", "0");
  return line;
}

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

namespace {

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

}  // namespace

// The edges of each step's main column weigh most, so that dot draws them
// upright; without clusters, the exits share the last row.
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
    agattr(graph, AGEDGE, GraphText("labelangle"), GraphText("-25"));
    agattr(graph, AGEDGE, GraphText("labeldistance"), GraphText("1"));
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
        exits = agsubg(graph, GraphText("exits"), 1);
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
    Agedge_t* line = AddEdge(graph, diagram, &diagram, nodes[edge.from],
                             nodes[edge.to], edge, large);
    if (plans.straight[i]) Set(line, "weight", kColumnWeight);
  }
  SetHeading(graph, diagram);
  return plans;
}

}  // namespace zemc
