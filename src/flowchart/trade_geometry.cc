#include "flowchart/trade_geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flowchart/display_text.h"
#include "flowchart/graph_labels.h"
#include "flowchart/layout_plan.h"

namespace zemc {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kTitleLine = 14;  // one line of a frame's title
constexpr double kTitleMargin = 10;
constexpr double kTitleColumnWidth = 6.2;  // a column of 11-point text
constexpr double kSvgPad = 4;              // round a drawing, in its SVG

std::string Points(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", points / kPointsPerInch);
  return text;
}

std::string Whole(double points) {
  return std::to_string(std::max(0L, std::lround(points)));
}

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
  frame.node = agnode(graph, GraphText(cluster.id.c_str()), 1);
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

}  // namespace

std::vector<Spot> LocateExits(Agraph_t* laidOut, const Part& part,
                              const std::vector<bool>& bottom,
                              const std::vector<bool>& leaves) {
  std::vector<Spot> exits;
  const boxf bounds = GD_bb(laidOut);
  for (size_t box = 0; box < part.boxes.size(); ++box) {
    if (!bottom[box] || !leaves[part.boxes[box]]) continue;
    Agnode_t* node =
        agnode(laidOut, GraphText(part.diagram.boxes[box].id.c_str()), 0);
    if (node == nullptr) continue;
    Spot spot;
    spot.box = part.boxes[box];
    spot.width = ND_width(node) * kPointsPerInch;
    spot.height = ND_height(node) * kPointsPerInch;
    spot.left = ND_coord(node).x - spot.width / 2 - bounds.LL.x + kSvgPad;
    spot.top = bounds.UR.y - ND_coord(node).y - spot.height / 2 + kSvgPad;
    exits.push_back(spot);
  }
  std::sort(exits.begin(), exits.end(),
            [](const Spot& a, const Spot& b) { return a.left < b.left; });
  return exits;
}

// Edges inside a step are left to the step's own drawing. The steps stand
// in one column, each in a row of its own, so that the trade reads
// downwards whatever its jumps; an edge between steps far apart in it
// ends in a goto marker below its step. `exits` are the spots of each
// step whose boxes have ports, by their index in the whole diagram.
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
      Agnode_t* joint = agnode(graph, GraphText(name.c_str()), 1);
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
    Agedge_t* line = far[k] ? AddGoto(graph, graph, diagram, tail, edge, false)
                            : AddEdge(graph, diagram, nullptr, tail,
                                      items[spans[k].second], edge);
    if (edge.tailCluster != 0 && !ports[edge.from].empty()) {
      Set(line, "tailport", ports[edge.from] + ":s");
    }
  }
  SetHeading(graph, diagram);
  return frames;
}

// y grows downwards in the SVG, upwards in Graphviz.
Placement PlaceDrawing(const Frame& frame) {
  const pointf centre = ND_coord(frame.node);
  const double height = ND_height(frame.node) * kPointsPerInch;
  return {centre.x - frame.drawing.width / 2,
          -centre.y - height / 2 + frame.titleHeight};
}

}  // namespace zemc
