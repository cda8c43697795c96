#include "flowchart/graphviz_renderer.h"

#include <gvc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flowchart/box_style.h"
#include "flowchart/display_text.h"

namespace zemc {
namespace {

constexpr size_t kTitleColumns = 28;   // a node's description
constexpr size_t kDetailColumns = 36;  // what it calls
constexpr size_t kStepColumns = 60;    // a step's description
constexpr char kFont[] = "Helvetica";
constexpr char kDetailColour[] = "#455a64";
// From this many boxes on, the placement of boxes within their ranks stops
// early: the full search costs time growing with the square of the
// diagram, for a picture hardly better.
constexpr size_t kLargeDiagram = 400;
constexpr char kLargeDiagramSearch[] = "0.2";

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

std::string StyleWords(const char* border) {
  std::string style = "filled";
  if (*border != '\0') style += std::string(",") + border;
  return style;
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
  if (diagram.boxes.size() >= kLargeDiagram) {
    Set(graph, "nslimit", kLargeDiagramSearch);
  }
  agattr(graph, AGNODE, Text("fontname"), Text(kFont));
  agattr(graph, AGNODE, Text("fontsize"), Text("11"));
  agattr(graph, AGNODE, Text("margin"), Text("0.1,0.05"));
  agattr(graph, AGEDGE, Text("fontname"), Text(kFont));
  agattr(graph, AGEDGE, Text("fontsize"), Text("9"));
  agattr(graph, AGEDGE, Text("arrowsize"), Text("0.7"));
}

// What a step looks like, as a cluster or as a frame: its colours, and its
// Id and description as its title.
void DressStep(Agraph_t* graph, void* step, const DiagramCluster& cluster,
               size_t columns) {
  Set(step, "id", cluster.id);
  Set(step, "class", cluster.unreachable ? "step unreachable" : "step");
  Set(step, "style", "rounded,filled");
  Set(step, "fillcolor",
      cluster.unreachable ? kUnreachableStyle.fill : kStepFill);
  Set(step, "color", cluster.unreachable ? kUnreachableStyle.line : kStepLine);
  Set(step, "fontcolor",
      cluster.unreachable ? kUnreachableStyle.text : "#263238");
  std::string title = "<B>Step " + LabelText(cluster.number) + "</B>";
  const std::string text = Lines(cluster.title, columns);
  if (!text.empty()) title += " " + text;
  SetLabel(graph, step, title);
}

Agraph_t* AddCluster(Agraph_t* graph, const DiagramCluster& cluster) {
  Agraph_t* step = agsubg(graph, Text(ClusterName(cluster).c_str()), 1);
  DressStep(graph, step, cluster, kStepColumns);
  Set(step, "labeljust", "l");
  return step;
}

void AddBox(Agraph_t* graph, Agraph_t* owner, const DiagramBox& box) {
  Agnode_t* node = agnode(owner, Text(box.id.c_str()), 1);
  const BoxStyle& style = StyleOf(box.kind);
  const BoxStyle& colours = box.unreachable ? kUnreachableStyle : style;
  std::string classes = BoxKindToken(box.kind);
  if (box.unreachable) classes += " unreachable";
  if (box.debugStub) classes += " stub";
  Set(node, "id", box.id);
  Set(node, "class", classes);
  Set(node, "shape", style.shape);
  Set(node, "style", StyleWords(style.border));
  Set(node, "fillcolor", colours.fill);
  Set(node, "color", box.debugStub ? kStubLine : colours.line);
  Set(node, "fontcolor", colours.text);
  if (box.debugStub) Set(node, "penwidth", kStubWidth);
  if (IsMarker(box.kind)) Set(node, "fontsize", "9");
  SetLabel(
      graph, node,
      BoxLabel(box, box.unreachable ? kUnreachableStyle.text : kDetailColour));
}

// `clusters` is the diagram whose clusters the edge is clipped at, or null
// when the steps are not clusters.
void AddEdge(Agraph_t* graph, const Diagram* clusters, Agnode_t* tail,
             Agnode_t* head, const DiagramEdge& edge) {
  Agedge_t* line = agedge(graph, tail, head, nullptr, 1);
  const EdgeStyle& style = StyleOf(edge.kind);
  Set(line, "id", edge.id);
  Set(line, "class", EdgeKindToken(edge.kind));
  Set(line, "color", style.color);
  Set(line, "fontcolor", style.color);
  Set(line, "penwidth", style.width);
  if (style.dashed) Set(line, "style", "dashed");
  // An edge's label proper would take a rank of its own and double the
  // ranks of the whole diagram; an external label is placed afterwards.
  if (!edge.label.empty()) {
    SetLabel(graph, line, LabelText(edge.label), "xlabel");
  }
  if (clusters == nullptr) return;
  if (edge.tailCluster != 0) {
    Set(line, "ltail", ClusterName(clusters->clusters[edge.tailCluster - 1]));
  }
  if (edge.headCluster != 0) {
    Set(line, "lhead", ClusterName(clusters->clusters[edge.headCluster - 1]));
  }
}

void BuildGraph(Agraph_t* graph, const Diagram& diagram) {
  SetDefaults(graph, diagram);
  std::vector<Agraph_t*> clusters;
  for (const DiagramCluster& cluster : diagram.clusters) {
    clusters.push_back(AddCluster(graph, cluster));
  }
  std::vector<Agnode_t*> nodes;
  for (const DiagramBox& box : diagram.boxes) {
    Agraph_t* owner = box.cluster != 0 ? clusters[box.cluster - 1] : graph;
    AddBox(graph, owner, box);
    nodes.push_back(agnode(graph, Text(box.id.c_str()), 0));
  }
  for (const DiagramEdge& edge : diagram.edges) {
    AddEdge(graph, &diagram, nodes[edge.from], nodes[edge.to], edge);
  }
}

// Laying out a trade a step at a time. Graphviz's dot engine takes time
// growing with the square of a graph whose clusters hold many long edges
// (every call of a step jumping to its false exit), so each step is laid
// out on its own, and then the trade with each step as one frame of the
// size its layout took; the steps' drawings are put into their frames.

// The boxes and edges inside one step, as a diagram of their own.
Diagram StepPart(const Diagram& diagram, size_t cluster) {
  Diagram part;
  part.id = diagram.clusters[cluster - 1].id + "_nodes";
  part.name = diagram.name;
  std::vector<size_t> indexOf(diagram.boxes.size(), 0);
  for (size_t i = 0; i < diagram.boxes.size(); ++i) {
    if (diagram.boxes[i].cluster != cluster) continue;
    indexOf[i] = part.boxes.size();
    part.boxes.push_back(diagram.boxes[i]);
    part.boxes.back().cluster = 0;
  }
  for (const DiagramEdge& edge : diagram.edges) {
    if (diagram.boxes[edge.from].cluster != cluster ||
        diagram.boxes[edge.to].cluster != cluster) {
      continue;
    }
    part.edges.push_back(edge);
    part.edges.back().from = indexOf[edge.from];
    part.edges.back().to = indexOf[edge.to];
    part.edges.back().tailCluster = part.edges.back().headCluster = 0;
  }
  return part;
}

// Points, as Graphviz measures.
struct Size {
  double width = 0;
  double height = 0;
};

constexpr double kPointsPerInch = 72;
constexpr double kTitleLine = 14;  // one line of a frame's title
constexpr double kTitleMargin = 10;
constexpr double kTitleColumnWidth = 6.2;  // a column of 11-point text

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

// A step's frame: its title above the room its drawing needs.
struct Frame {
  Size drawing;
  double titleHeight = 0;
  Agnode_t* node = nullptr;
};

Frame AddFrame(Agraph_t* graph, const DiagramCluster& cluster, Size drawing) {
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
  Set(node, "width", Points(drawing.width));
  Set(node, "height", Points(drawing.height + frame.titleHeight));
  Set(node, "labelloc", "t");
  return frame;
}

// The trade with each step one frame; edges inside a step are left to the
// step's own drawing.
std::vector<Frame> BuildFramedGraph(Agraph_t* graph, const Diagram& diagram,
                                    const std::vector<Size>& drawings) {
  SetDefaults(graph, diagram);
  std::vector<Frame> frames;
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    frames.push_back(AddFrame(graph, diagram.clusters[i], drawings[i]));
  }
  std::vector<Agnode_t*> nodes;
  for (const DiagramBox& box : diagram.boxes) {
    if (box.cluster != 0) {
      nodes.push_back(frames[box.cluster - 1].node);
      continue;
    }
    AddBox(graph, graph, box);
    nodes.push_back(agnode(graph, Text(box.id.c_str()), 0));
  }
  for (const DiagramEdge& edge : diagram.edges) {
    const size_t from = diagram.boxes[edge.from].cluster;
    if (from != 0 && from == diagram.boxes[edge.to].cluster) continue;
    AddEdge(graph, nullptr, nodes[edge.from], nodes[edge.to], edge);
  }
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

// The trade's SVG with each step's drawing after its frame, so that it is
// painted over it.
std::string Compose(const std::string& trade, const Diagram& diagram,
                    const std::vector<std::string>& drawings,
                    const std::vector<Placement>& placements) {
  std::string svg;
  svg.reserve(trade.size() + drawings.size() * 4096);
  size_t copied = 0;
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    const std::string& id = diagram.clusters[i].id;
    const size_t frame =
        trade.find("<g id=\"" + id + "\" class=\"node", copied);
    const size_t end = trade.find("</g>\n", frame);
    if (frame == std::string::npos || end == std::string::npos) continue;
    svg.append(trade, copied, end + 5 - copied);
    copied = end + 5;
    char move[96];
    std::snprintf(move, sizeof move, "<g transform=\"translate(%.2f %.2f)\">\n",
                  placements[i].x, placements[i].y);
    svg += move;
    svg += GraphElement(drawings[i], id + "_nodes");
    svg += "</g>\n";
  }
  svg.append(trade, copied, std::string::npos);
  return svg;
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
  return diagram.clusters.empty() ? SvgWhole(diagram, svg, error)
                                  : SvgByStep(diagram, svg, error);
}

bool GraphvizRenderer::SvgWhole(const Diagram& diagram, std::string* svg,
                                std::string* error) {
  Graph graph(diagram.id);
  if (graph.get() != nullptr) BuildGraph(graph.get(), diagram);
  return Render(
      graph.get(), diagram.name, [] {}, svg, error);
}

bool GraphvizRenderer::SvgByStep(const Diagram& diagram, std::string* svg,
                                 std::string* error) {
  std::vector<std::string> drawings(diagram.clusters.size());
  std::vector<Size> sizes;
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    if (!SvgWhole(StepPart(diagram, i + 1), &drawings[i], error)) return false;
    sizes.push_back(SvgSize(drawings[i]));
  }
  Graph graph(diagram.id);
  std::vector<Frame> frames;
  if (graph.get() != nullptr) {
    frames = BuildFramedGraph(graph.get(), diagram, sizes);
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
