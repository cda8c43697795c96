#include "flowchart/graphviz_renderer.h"

#include <gvc.h>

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

Agraph_t* AddCluster(Agraph_t* graph, const DiagramCluster& cluster) {
  Agraph_t* step = agsubg(graph, Text(ClusterName(cluster).c_str()), 1);
  Set(step, "id", cluster.id);
  Set(step, "class", cluster.unreachable ? "step unreachable" : "step");
  Set(step, "style", "rounded,filled");
  Set(step, "fillcolor",
      cluster.unreachable ? kUnreachableStyle.fill : kStepFill);
  Set(step, "color", cluster.unreachable ? kUnreachableStyle.line : kStepLine);
  Set(step, "fontcolor",
      cluster.unreachable ? kUnreachableStyle.text : "#263238");
  Set(step, "labeljust", "l");
  std::string title = "<B>Step " + LabelText(cluster.number) + "</B>";
  const std::string text = Lines(cluster.title, kStepColumns);
  if (!text.empty()) title += " " + text;
  SetLabel(graph, step, title);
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

void AddEdge(Agraph_t* graph, const Diagram& diagram,
             const std::vector<Agnode_t*>& nodes, const DiagramEdge& edge) {
  Agedge_t* line = agedge(graph, nodes[edge.from], nodes[edge.to], nullptr, 1);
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
  if (edge.tailCluster != 0) {
    Set(line, "ltail", ClusterName(diagram.clusters[edge.tailCluster - 1]));
  }
  if (edge.headCluster != 0) {
    Set(line, "lhead", ClusterName(diagram.clusters[edge.headCluster - 1]));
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
    AddEdge(graph, diagram, nodes, edge);
  }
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

}  // namespace

GraphvizRenderer::GraphvizRenderer() : context_(gvContext()) {
  // Warnings about a layout are no business of the user's; errors are
  // kept for LastError.
  agseterr(AGMAX);
}

GraphvizRenderer::~GraphvizRenderer() {
  if (context_ != nullptr) gvFreeContext(context_);
}

bool GraphvizRenderer::Svg(const Diagram& diagram, std::string* svg,
                           std::string* error) {
  Graph graph(diagram.id);
  if (context_ == nullptr || graph.get() == nullptr) {
    *error = "Graphviz could not start";
    return false;
  }
  BuildGraph(graph.get(), diagram);
  if (gvLayout(context_, graph.get(), "dot") != 0) {
    *error = LastError("Graphviz could not lay out " + diagram.name);
    return false;
  }
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered =
      gvRenderData(context_, graph.get(), "svg", &data, &length);
  if (rendered == 0 && data != nullptr) svg->assign(data, length);
  if (data != nullptr) gvFreeRenderData(data);
  gvFreeLayout(context_, graph.get());
  if (rendered != 0) {
    *error = LastError("Graphviz could not draw " + diagram.name);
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
