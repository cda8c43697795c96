/*
 * Turns a diagram into SVG or dot text through Graphviz. A diagram without clusters is built, laid
 * out and rendered as one graph. One with clusters takes two passes: each step is drawn alone
 * first, then its size and exit positions shape an outer graph of frames into which the drawings
 * are composed. Both paths run through Render, which owns the layout's lifetime, so positions can
 * be read only in its afterLayout callback. Failures come back as false with a message in the
 * error string.
 */
#include "flowchart/graphviz_renderer.h"

#include <gvc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flowchart/graph_builder.h"
#include "flowchart/layout_plan.h"
#include "flowchart/svg_assembly.h"
#include "flowchart/trade_geometry.h"

namespace zemc {
namespace {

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
  // Initialised once, on the first call, and not freed here. A null result stays null for the
  // whole process, which is why Svg checks for it on each call.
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
                           std::string* error,
                           std::vector<WaitingDrawing>* waiting) {
  if (context_ == nullptr) {
    *error = "Graphviz could not start";
    return false;
  }
  // The drawing goes to a local first, so a failure in any step leaves the caller's svg untouched.
  std::string drawn;
  if (!(diagram.clusters.empty()
            ? SvgWhole(diagram, &drawn, error)
            : SvgByStep(diagram, &drawn, error, waiting))) {
    return false;
  }
  *svg = WithoutTitles(drawn);
  if (waiting == nullptr) return true;
  for (WaitingDrawing& drawing : *waiting) {
    drawing.group = WithoutTitles(drawing.group);
  }
  return true;
}

bool GraphvizRenderer::SvgWhole(
    const Diagram& diagram, std::string* svg, std::string* error,
    const std::function<void(Agraph_s*)>& afterLayout) {
  // Declared before Render runs, so the layout is freed before the graph is closed. A null graph
  // is passed on, as Render reports it.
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
                                 std::string* error,
                                 std::vector<WaitingDrawing>* waiting) {
  // The boxes True, False and the end leave each step from.
  std::vector<bool> leaves(diagram.boxes.size(), false);
  for (const DiagramEdge& edge : diagram.edges) {
    if (edge.tailCluster != 0) leaves[edge.from] = true;
  }
  std::vector<Inset> insets(diagram.clusters.size());
  std::vector<Size> sizes;
  std::vector<std::vector<Spot>> exits(diagram.clusters.size());
  for (size_t i = 0; i < diagram.clusters.size(); ++i) {
    // Cluster numbers start at 1, since 0 in an edge or box means no cluster: index 0 here is
    // cluster 1.
    const Part part = StepPart(diagram, i + 1);
    const LayoutPlan plan = PlanLayout(part.diagram);
    // Runs inside Render, because the node positions it reads are gone once the layout is freed.
    const auto locate = [&](Agraph_s* graph) {
      exits[i] = LocateExits(graph, part, plan.bottom, leaves);
    };
    Inset& inset = insets[i];
    if (!SvgWhole(part.diagram, &inset.svg, error, locate)) return false;
    inset.frame = diagram.clusters[i].id;
    inset.drawing = part.diagram.id;
    sizes.push_back(SvgSize(inset.svg));
  }
  Graph graph(diagram.id);
  std::vector<Frame> frames;
  if (graph.get() != nullptr) {
    // Needs the sizes and exits of all steps, so the loop above must finish first.
    frames = BuildFramedGraph(graph.get(), diagram, sizes, exits);
  }
  std::string trade;
  // Frames and insets are matched by index, both in cluster order.
  const auto place = [&] {
    for (size_t i = 0; i < frames.size(); ++i) {
      insets[i].at = PlaceDrawing(frames[i]);
    }
  };
  if (!Render(graph.get(), diagram.name, place, &trade, error)) return false;
  *svg = Compose(trade, insets, waiting);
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
  // Must come before gvFreeLayout, which drops the ranks it reads.
  Count(graph);
  afterLayout();
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(context_, graph, "svg", &data, &length);
  if (rendered == 0 && data != nullptr) svg->assign(data, length);
  if (data != nullptr) gvFreeRenderData(data);
  // Reached whether or not rendering succeeded, after the data has been copied out and released.
  gvFreeLayout(context_, graph);
  if (rendered != 0) {
    *error = LastError("Graphviz could not draw " + name);
    return false;
  }
  return true;
}

// Adds to the running totals: a trade of four steps counts five layouts, one per step and one for
// the frames.
void GraphvizRenderer::Count(Agraph_s* graph) {
  ++census_.layouts;
  census_.nodes += static_cast<size_t>(agnnodes(graph));
  if (GD_rank(graph) == nullptr) return;
  // Both ends are included: ranks 0 to 2 holding 3, 1 and 2 objects add 6.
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
  // The buffer and size are dependable only once the stream is flushed or closed, so the close
  // comes before the copy, and its result counts as part of the write.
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
