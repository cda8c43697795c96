// Laying out a trade a step at a time. Graphviz's dot engine takes time
// growing with the square of a graph of clusters, so each step is laid
// out on its own, and then the trade with each step as one frame of the
// size its layout took; the steps' drawings are put into their frames.
#ifndef ZEMC_FLOWCHART_TRADE_GEOMETRY_H_
#define ZEMC_FLOWCHART_TRADE_GEOMETRY_H_

#include <gvc.h>

#include <cstddef>
#include <vector>

#include "flowchart/diagram.h"
#include "flowchart/graph_builder.h"
#include "flowchart/svg_assembly.h"

namespace zemc {

// Where a box of a step's drawing lies, from the drawing's top left corner.
struct Spot {
  size_t box = 0;  // in the whole diagram
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The boxes of a step's laid-out graph that an edge leaves the step from
// (`leaves`, by their index in the whole diagram) and that its plan puts
// in the last row, from left to right.
std::vector<Spot> LocateExits(Agraph_t* laidOut, const Part& part,
                              const std::vector<bool>& bottom,
                              const std::vector<bool>& leaves);

// A step's frame: its title above the room its drawing needs, and below
// the drawing one port under each exit that an edge leaves from, so that
// True and False leave the step where its exit is.
struct Frame {
  Size drawing;
  double titleHeight = 0;
  Agnode_t* node = nullptr;
};

// The trade with each step one frame of the size of its drawing, in one
// column; `exits` are each step's exits.
std::vector<Frame> BuildFramedGraph(
    Agraph_t* graph, const Diagram& diagram, const std::vector<Size>& drawings,
    const std::vector<std::vector<Spot>>& exits);

// Where a step's drawing goes once the trade is laid out: the top left
// corner of its frame's room, in the coordinates of the trade's SVG.
Placement PlaceDrawing(const Frame& frame);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_TRADE_GEOMETRY_H_
