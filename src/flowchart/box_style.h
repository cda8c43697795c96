// How each kind of box and edge looks: one table read by the Graphviz
// renderer and by the page's legend, so the two always agree.
#ifndef ZEMC_FLOWCHART_BOX_STYLE_H_
#define ZEMC_FLOWCHART_BOX_STYLE_H_

#include "flowchart/diagram.h"

namespace zemc {

struct BoxStyle {
  const char* shape;  // a Graphviz node shape
  const char* fill;   // colours as #rrggbb
  const char* line;
  const char* text;
  const char* border;  // "", "rounded", "dashed" or "dotted"
};

struct EdgeStyle {
  const char* color;
  bool dashed;
  const char* width;  // Graphviz penwidth
};

// Unreachable boxes and steps lose their colour; debug stubs get a thick
// border of their own.
constexpr BoxStyle kUnreachableStyle = {"", "#eeeeee", "#bdbdbd", "#9e9e9e",
                                        ""};
constexpr char kStubLine[] = "#d81b60";
constexpr char kStubWidth[] = "2.5";
// A goto marker, where a jump too long to draw ends, takes its target's
// colours with a border of its own.
constexpr char kGotoBorder[] = "dashed";
// With coverage, what the tests took and what they never took, whatever
// its kind: the colours coverage tools have taught their users.
constexpr char kCoveredLine[] = "#2e7d32";
constexpr char kUncoveredLine[] = "#d50000";
constexpr char kCoverageWidth[] = "2.5";
constexpr char kUncoveredWidth[] = "3.5";

constexpr char kStepLine[] = "#78909c";
constexpr char kStepFill[] = "#fbfcfd";

const BoxStyle& StyleOf(BoxKind kind);
const EdgeStyle& StyleOf(EdgeKind kind);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_BOX_STYLE_H_
