// How one step or component is to be laid out, decided before Graphviz
// sees it: which row each box is expected in, which boxes form the step's
// main column, which sit in the last row, and which jumps are too long to
// draw across the step.
//
// Graphviz's dot engine draws an edge across k rows with k - 1 hidden
// nodes and places them all; a step whose every call jumps to its false
// exit makes about n * n / 2 of them, and dot's time grows faster still.
// A jump across more than a couple of rows in such a step is drawn instead
// as a short edge to a marker beside its node that names the target (a
// "goto"), so that the hidden nodes stay a few per box.
#ifndef ZEMC_FLOWCHART_LAYOUT_PLAN_H_
#define ZEMC_FLOWCHART_LAYOUT_PLAN_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "flowchart/diagram.h"

namespace zemc {

struct LayoutPlan {
  std::vector<long> row;       // per box: the row it is expected in
  std::vector<bool> column;    // per box: on the main column
  std::vector<bool> bottom;    // per box: in the last row with the exits
  std::vector<bool> far;       // per edge: drawn as a goto marker
  std::vector<bool> straight;  // per edge: one of the main column's
};

// `part` is one step's boxes and the edges between them, or a component:
// a diagram without clusters. It is entered at its first entry box (its
// first box when it has none).
LayoutPlan PlanLayout(const Diagram& part);

// Which edges to draw as goto markers, given each box's row: none while
// all edges together cross few rows for the number of boxes; otherwise
// every edge across more than kLongestDrawnSpan rows, except that a box
// keeps at least its shortest incoming edge, so that it stays joined to
// the drawing.
constexpr long kLongestDrawnSpan = 2;
std::vector<bool> FarEdges(const std::vector<long>& row,
                           const std::vector<std::pair<size_t, size_t>>& edges);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_LAYOUT_PLAN_H_
