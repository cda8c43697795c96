#include "flowchart/box_style.h"

namespace zemc {
namespace {

// In the order of BoxKind. Calls are boxes, flow nodes rounder shapes;
// green ends well, red ends badly.
constexpr BoxStyle kBoxStyles[kBoxKindCount] = {
    {"ellipse", "#e8f5e9", "#2e7d32", "#1b1b1b", ""},       // entry
    {"box", "#c8e6c9", "#1b5e20", "#1b1b1b", "rounded"},    // true exit
    {"box", "#ffcdd2", "#b71c1c", "#1b1b1b", "rounded"},    // false exit
    {"box", "#e3f2fd", "#1565c0", "#1b1b1b", ""},           // list call
    {"box", "#e0f7fa", "#00838f", "#1b1b1b", ""},           // argument call
    {"component", "#ede7f6", "#4527a0", "#1b1b1b", ""},     // component call
    {"note", "#fff8e1", "#ff8f00", "#1b1b1b", ""},          // inline call
    {"box", "#f5f5f5", "#757575", "#424242", "dashed"},     // placeholder
    {"hexagon", "#fff3e0", "#e65100", "#1b1b1b", ""},       // exception default
    {"box", "#ffffff", "#000000", "#1b1b1b", ""},           // other node
    {"box3d", "#ede7f6", "#4527a0", "#1b1b1b", ""},         // reference step
    {"box", "#fafafa", "#9e9e9e", "#424242", "dotted"},     // empty step
    {"octagon", "#e53935", "#b71c1c", "#ffffff", ""},       // missing
    {"circle", "#424242", "#424242", "#ffffff", ""},        // start
    {"doublecircle", "#424242", "#424242", "#ffffff", ""},  // end
};

constexpr EdgeStyle kEdgeStyles[kEdgeKindCount] = {
    {"#455a64", false, "1"},    // jump
    {"#e65100", true, "1.2"},   // handler
    {"#2e7d32", false, "2"},    // True
    {"#c62828", false, "2"},    // False
    {"#424242", false, "1.2"},  // start and end
};

}  // namespace

const BoxStyle& StyleOf(BoxKind kind) {
  return kBoxStyles[static_cast<size_t>(kind)];
}

const EdgeStyle& StyleOf(EdgeKind kind) {
  return kEdgeStyles[static_cast<size_t>(kind)];
}

}  // namespace zemc
