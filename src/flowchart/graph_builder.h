// A diagram as a cgraph graph for Graphviz's dot engine: boxes, edges,
// steps as clusters and goto markers, with the attributes that draw them
// and the weights that keep each step's main column upright.
#ifndef ZEMC_FLOWCHART_GRAPH_BUILDER_H_
#define ZEMC_FLOWCHART_GRAPH_BUILDER_H_

#include <gvc.h>

#include <cstddef>
#include <string>
#include <vector>

#include "flowchart/diagram.h"

namespace zemc {

// How much more dot is to keep an edge of a column upright than others.
constexpr char kColumnWeight[] = "100";

// cgraph takes every name and value as char*, never writing through them.
inline char* GraphText(const char* text) { return const_cast<char*>(text); }

// The graph of one diagram, closed with its layout and attributes.
class Graph {
 public:
  explicit Graph(const std::string& name)
      : graph_(agopen(GraphText(name.c_str()), Agdirected, nullptr)) {}
  ~Graph() {
    if (graph_ != nullptr) agclose(graph_);
  }
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  Agraph_t* get() const { return graph_; }

 private:
  Agraph_t* graph_;
};

void Set(void* object, const char* name, const std::string& value);

// An HTML-like label, which Graphviz takes literally: no backslash escapes,
// and the text is escaped by us alone.
void SetLabel(Agraph_t* graph, void* object, const std::string& html,
              const char* attribute = "label");

// The graph's fonts and spacing, the defaults of all it holds.
void SetDefaults(Agraph_t* graph, const Diagram& diagram);

// With coverage, the diagram's percentages above it and what its colours
// mean. Set once the steps are made: a graph's own attributes are the
// defaults of the subgraphs made after.
void SetHeading(Agraph_t* graph, const Diagram& diagram);

// What a step looks like, as a cluster or as a frame: its colours, and its
// Id and description as its title in lines of `columns`.
void DressStep(Agraph_t* graph, void* step, const DiagramCluster& cluster,
               size_t columns);

Agnode_t* AddBox(Agraph_t* graph, Agraph_t* owner, const DiagramBox& box);

// An edge of `diagram`. `clusters` is the diagram whose clusters the edge
// is clipped at, or null when the steps are not clusters. `atTail` puts
// the label by the edge's tail rather than where it fits best.
Agedge_t* AddEdge(Agraph_t* graph, const Diagram& diagram,
                  const Diagram* clusters, Agnode_t* tail, Agnode_t* head,
                  const DiagramEdge& edge, bool atTail = false);

// A jump too long to draw: a short edge from its node to a marker that
// names the target. `beside` puts the marker in its node's row.
Agedge_t* AddGoto(Agraph_t* graph, Agraph_t* owner, const Diagram& diagram,
                  Agnode_t* tail, const DiagramEdge& edge, bool beside,
                  bool atTail = false);

// The part of a diagram inside one step, as a diagram of its own, with
// where each of its boxes and edges is in the whole.
struct Part {
  Diagram diagram;
  std::vector<size_t> boxes;
  std::vector<size_t> edges;
};

Part StepPart(const Diagram& diagram, size_t cluster);

// The plans of a diagram's steps (or of the whole when it has none), for
// each box and edge of the whole.
struct Plans {
  std::vector<bool> far;
  std::vector<bool> straight;
  std::vector<bool> bottom;
};

// The whole diagram as one graph, its steps as clusters.
Plans BuildGraph(Agraph_t* graph, const Diagram& diagram);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_GRAPH_BUILDER_H_
