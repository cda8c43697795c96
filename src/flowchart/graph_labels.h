// The texts of a diagram as Graphviz shows them: the HTML-like labels of
// boxes, steps, goto markers and counts, and the tooltips a pointer
// resting on them shows, in words (the ids are the page's business).
#ifndef ZEMC_FLOWCHART_GRAPH_LABELS_H_
#define ZEMC_FLOWCHART_GRAPH_LABELS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "flowchart/diagram.h"

namespace zemc {

constexpr size_t kStepColumns = 60;  // a step's description

// Label text for Graphviz, which even in HTML-like labels reads "\N" as
// the node's name and "\\" as one backslash.
std::string LabelText(const std::string& text);

// A tooltip, where Graphviz reads "\N" as the node's name and has no
// escape for a backslash itself: each becomes a fullwidth one. Control
// characters, which no XML 1.0 attribute may hold, become blanks.
std::string Tooltip(const std::string& text);

// The start, the end and a missing step: boxes that name no Id.
bool IsMarker(BoxKind kind);

// The Id in bold before the description, and what the box calls below.
std::string BoxLabel(const DiagramBox& box, const char* detailColour);
std::string BoxTooltip(const DiagramBox& box);
std::string EdgeTooltip(const DiagramEdge& edge);

// A step's Id in bold, then its description in lines of `columns`.
std::string StepTitle(const DiagramCluster& cluster, size_t columns);
std::string StepTooltip(const DiagramCluster& cluster);

// What a goto marker names: the target box, or between steps the step.
std::string GotoLabel(const Diagram& diagram, const DiagramEdge& edge);
std::string GotoTooltip(const Diagram& diagram, const DiagramEdge& edge);

// The coverage of a box, step or edge that the coverage counts: its class
// words, colour, tooltip words and label.
std::string CoverageClass(int64_t hits);
const char* CoverageLine(int64_t hits);
std::string CoverageTip(int64_t hits);
std::string CountLabel(int64_t hits);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_GRAPH_LABELS_H_
