#include "flowchart/graph_labels.h"

#include <vector>

#include "flowchart/box_style.h"
#include "flowchart/coverage_paint.h"
#include "flowchart/display_text.h"

namespace zemc {
namespace {

constexpr size_t kTitleColumns = 28;   // a node's description
constexpr size_t kDetailColumns = 36;  // what it calls
constexpr size_t kGotoColumns = 24;    // the target a goto marker names

std::string Lines(const std::string& text, size_t columns) {
  std::string html;
  for (const std::string& line : WrapText(text, columns)) {
    if (!html.empty()) html += "<BR/>";
    html += LabelText(line);
  }
  return html;
}

// A goto marker's target: its Id (none for a marker box), its title, and
// whether it is a step.
struct Target {
  std::string number;
  std::string name;
  bool step = false;
};

// Between steps, a jump goes to a step, shown by its Id and title.
Target TargetOf(const Diagram& diagram, const DiagramEdge& edge) {
  const DiagramBox& box = diagram.boxes[edge.to];
  Target target;
  target.number = IsMarker(box.kind) ? "" : box.number;
  target.name = box.title;
  target.step =
      box.kind == BoxKind::kReferenceStep || box.kind == BoxKind::kEmptyStep;
  if (edge.headCluster != 0) {
    const DiagramCluster& cluster = diagram.clusters[edge.headCluster - 1];
    target.number = cluster.number;
    target.name = cluster.title;
    target.step = true;
  }
  return target;
}

}  // namespace

std::string LabelText(const std::string& text) {
  std::string label;
  for (char c : EscapeMarkup(text)) {
    label += c;
    if (c == '\\') label += c;
  }
  return label;
}

// A control character in an attribute is no XML 1.0: it is drawn as a
// blank, as on the page (a tooltip is one line of the text it shows).
std::string Tooltip(const std::string& text) {
  std::string tip;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      tip += "\xEF\xBC\xBC";
    } else if (byte < 0x20 || byte == 0x7F) {
      tip += ' ';
    } else if (c == '&') {
      // Graphviz keeps a character reference as written ("&#11;"), which
      // can name a character XML 1.0 has not; the text is the text.
      tip += "&amp;";
    } else {
      tip += c;
    }
  }
  return tip;
}

bool IsMarker(BoxKind kind) {
  return kind == BoxKind::kMissing || kind == BoxKind::kStart ||
         kind == BoxKind::kEnd;
}

std::string BoxLabel(const DiagramBox& box, const char* detailColour) {
  std::string html;
  if (!IsMarker(box.kind) && !box.number.empty()) {
    html = "<B>" + LabelText(box.number) + "</B>";
  }
  const std::string title = Lines(box.title, kTitleColumns);
  if (!title.empty()) html += (html.empty() ? "" : " ") + title;
  const std::string detail = Lines(box.detail, kDetailColumns);
  if (!detail.empty()) {
    if (!html.empty()) html += "<BR/>";
    html += "<FONT POINT-SIZE=\"9\" COLOR=\"" + std::string(detailColour) +
            "\">" + detail + "</FONT>";
  }
  return html.empty() ? " " : html;
}

std::string BoxTooltip(const DiagramBox& box) {
  if (IsMarker(box.kind)) return box.title;
  std::string tip = box.node != nullptr ? "Node " : "Step ";
  tip += box.number + " (" + BoxKindName(box.kind) + ")";
  if (!box.title.empty()) tip += ": " + box.title;
  if (!box.detail.empty()) tip += " \xE2\x80\x94 " + box.detail;
  return tip;
}

std::string EdgeTooltip(const DiagramEdge& edge) {
  std::string tip = EdgeKindName(edge.kind);
  if (!edge.label.empty() && edge.kind == EdgeKind::kJump) {
    tip += " " + edge.label;
  }
  return tip;
}

std::string StepTitle(const DiagramCluster& cluster, size_t columns) {
  std::string title = "<B>Step " + LabelText(cluster.number) + "</B>";
  const std::string text = Lines(cluster.title, columns);
  if (!text.empty()) title += " " + text;
  return title;
}

std::string StepTooltip(const DiagramCluster& cluster) {
  std::string tip = "Step " + cluster.number;
  if (!cluster.title.empty()) tip += ": " + cluster.title;
  return tip;
}

std::string GotoLabel(const Diagram& diagram, const DiagramEdge& edge) {
  const Target target = TargetOf(diagram, edge);
  std::string label = "\xE2\x86\x92 ";  // a right arrow
  if (target.step) label += "Step ";
  if (!target.number.empty()) label += LabelText(target.number) + " ";
  const std::vector<std::string> title = WrapText(target.name, kGotoColumns);
  if (!title.empty()) {
    label += LabelText(title[0]);
    if (title.size() > 1) label += "\xE2\x80\xA6";  // an ellipsis
  }
  return label;
}

std::string GotoTooltip(const Diagram& diagram, const DiagramEdge& edge) {
  const Target target = TargetOf(diagram, edge);
  return EdgeTooltip(edge) + " \xE2\x86\x92 " + (target.step ? "Step " : "") +
         target.number + (target.name.empty() ? "" : " " + target.name);
}

std::string CoverageClass(int64_t hits) {
  return hits > 0 ? " covered" : " uncovered";
}

const char* CoverageLine(int64_t hits) {
  return hits > 0 ? kCoveredLine : kUncoveredLine;
}

std::string CoverageTip(int64_t hits) {
  return hits > 0 ? " \xE2\x80\x94 taken " + HitsText(hits)
                  : std::string(" \xE2\x80\x94 never taken");
}

std::string CountLabel(int64_t hits) {
  return "<FONT POINT-SIZE=\"9\" COLOR=\"" + std::string(CoverageLine(hits)) +
         "\">" + HitsText(hits) + "</FONT>";
}

}  // namespace zemc
