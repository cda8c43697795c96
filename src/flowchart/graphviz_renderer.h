// Diagrams through Graphviz's own library: each one becomes a cgraph graph
// (steps as clusters), laid out by the dot engine and rendered as SVG, or
// written as dot text for the user's own Graphviz. The SVG of a trade is
// laid out a step at a time, each step then one frame in the trade.
#ifndef ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_
#define ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_

#include <functional>
#include <string>

#include "flowchart/diagram.h"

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
  bool Svg(const Diagram& diagram, std::string* svg, std::string* error);

  // The graph in the dot language, not laid out.
  bool Dot(const Diagram& diagram, std::string* dot, std::string* error);

 private:
  bool SvgWhole(const Diagram& diagram, std::string* svg, std::string* error);
  bool SvgByStep(const Diagram& diagram, std::string* svg, std::string* error);
  // Lays the graph out, calls `afterLayout` while the layout stands, and
  // renders it as SVG.
  bool Render(Agraph_s* graph, const std::string& name,
              const std::function<void()>& afterLayout, std::string* svg,
              std::string* error);

  GVC_s* context_;
};

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_
