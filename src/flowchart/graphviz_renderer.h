// Diagrams through Graphviz's own library: each one becomes a cgraph graph
// (steps as clusters), laid out by the dot engine and rendered as SVG, or
// written as dot text for the user's own Graphviz.
#ifndef ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_
#define ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_

#include <string>

#include "flowchart/diagram.h"

struct GVC_s;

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
  GVC_s* context_;
};

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_GRAPHVIZ_RENDERER_H_
