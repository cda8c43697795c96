// Diagrams through Graphviz's own library: each one becomes a cgraph graph
// (steps as clusters), laid out by the dot engine and rendered as SVG, or
// written as dot text for the user's own Graphviz. The SVG of a trade is
// laid out a step at a time, each step then one frame in the trade.
#ifndef ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_
#define ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "flowchart/diagram.h"
#include "flowchart/svg_assembly.h"

struct GVC_s;
struct Agraph_s;

namespace zemc {

class GraphvizRenderer {
 public:
  GraphvizRenderer();
  ~GraphvizRenderer();
  GraphvizRenderer(const GraphvizRenderer&) = delete;
  GraphvizRenderer& operator=(const GraphvizRenderer&) = delete;

  // A standalone SVG document of the laid-out diagram. Every box, edge and
  // step carries the diagram's id as its SVG id and its kind as its class.
  // False when Graphviz fails; `error` then says why.
  // With `waiting`, a trade's steps are laid out as always, but their
  // drawings are left out of the SVG for a page to put in (FillWaiting).
  bool Svg(const Diagram& diagram, std::string* svg, std::string* error,
           std::vector<WaitingDrawing>* waiting = nullptr);

  // The graph in the dot language, not laid out.
  bool Dot(const Diagram& diagram, std::string* dot, std::string* error);

  // What the layouts so far asked of Graphviz: how many graphs, how many
  // nodes they held, and how many objects dot placed in their ranks (the
  // nodes and the hidden ones it makes for edges crossing ranks).
  struct Census {
    size_t layouts = 0;
    size_t nodes = 0;
    size_t placed = 0;
  };
  const Census& census() const { return census_; }

 private:
  bool SvgWhole(const Diagram& diagram, std::string* svg, std::string* error,
                const std::function<void(Agraph_s*)>& afterLayout = {});
  bool SvgByStep(const Diagram& diagram, std::string* svg, std::string* error,
                 std::vector<WaitingDrawing>* waiting);
  // Lays the graph out, calls `afterLayout` while the layout stands, and
  // renders it as SVG.
  bool Render(Agraph_s* graph, const std::string& name,
              const std::function<void()>& afterLayout, std::string* svg,
              std::string* error);

  void Count(Agraph_s* graph);

  GVC_s* context_;
  Census census_;
};

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_
