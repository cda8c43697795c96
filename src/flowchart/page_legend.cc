/*
 * Builds a page's legend in two passes. The first walks the boxes, clusters and edges of the
 * diagrams shown, and the text of their drawings, and sets flags for what occurs. The second turns
 * those flags into list entries, each a small inline SVG swatch with a name. Box and edge kinds
 * come in the order of their enums, and colours and shapes come from the shared style functions
 * and constants, so a change of style there reaches the legend too.
 */
#include "flowchart/page_legend.h"

#include <cstring>
#include <string>

#include "flowchart/box_style.h"

namespace zemc {
namespace {

// Both Graphviz border styles get the same dash pattern in a swatch. The border must not be null,
// since strcmp reads it; callers pass "" for a plain one.
bool Dashed(const char* border) {
  return std::strcmp(border, "dashed") == 0 ||
         std::strcmp(border, "dotted") == 0;
}

// Maps a Graphviz shape name to one of three SVG figures inside a 30 by 18 view. The figures stay
// off the edges so that the stroke is not cut: the rectangle spans x 1 to 29, the ellipse 15 - 13
// = 2 to 28.
Html Swatch(const char* shape, const char* fill, const char* line,
            const char* border, const char* width) {
  std::vector<Html::Attribute> figure;
  const char* tag = "rect";
  // A substring test, so that names which merely contain "circle", such as "doublecircle", become
  // an ellipse as well.
  if (std::strstr(shape, "circle") != nullptr ||
      std::strcmp(shape, "ellipse") == 0) {
    tag = "ellipse";
    figure = {{"cx", "15"}, {"cy", "9"}, {"rx", "13"}, {"ry", "7"}};
  } else if (std::strcmp(shape, "hexagon") == 0 ||
             std::strcmp(shape, "octagon") == 0) {
    tag = "polygon";
    figure = {{"points", "6,2 24,2 29,9 24,16 6,16 1,9"}};
  } else {
    // The fallback for every other shape name; only the "rounded" border gives it rounded corners.
    figure = {{"x", "1"},
              {"y", "2"},
              {"width", "28"},
              {"height", "14"},
              {"rx", std::strcmp(border, "rounded") == 0 ? "4" : "0"}};
  }
  figure.insert(figure.end(),
                {{"fill", fill}, {"stroke", line}, {"stroke-width", width}});
  if (Dashed(border)) figure.emplace_back("stroke-dasharray", "3,2");
  Html swatch;
  swatch
      .Open("svg",
            {{"width", "30"}, {"height", "18"}, {"viewBox", "0 0 30 18"}})
      .Empty(tag, figure)
      .Close("svg");
  return swatch;
}

// The line stops at x 32, where the arrowhead's base begins, and the head's tip is at 39 in a view
// 40 wide.
Html LineSwatch(const EdgeStyle& style) {
  std::vector<Html::Attribute> line = {{"x1", "1"},
                                       {"y1", "6"},
                                       {"x2", "32"},
                                       {"y2", "6"},
                                       {"stroke", style.color},
                                       {"stroke-width", style.width}};
  if (style.dashed) line.emplace_back("stroke-dasharray", "4,3");
  Html swatch;
  swatch
      .Open("svg",
            {{"width", "40"}, {"height", "12"}, {"viewBox", "0 0 40 12"}})
      .Empty("line", line)
      .Empty("polygon", {{"points", "32,2 39,6 32,10"}, {"fill", style.color}})
      .Close("svg");
  return swatch;
}

void AddLegendEntry(const Html& swatch, const std::string& name, Html* out) {
  out->Markup("<li>").Add(swatch).Markup(" ").Text(name).Markup("</li>\n");
}

// What the diagrams of a page use, for its legend.
struct Used {
  bool boxes[kBoxKindCount] = {};
  bool edges[kEdgeKindCount] = {};
  bool unreachable = false;
  bool gotos = false;
  bool stubs = false;
  bool covered = false;    // a count above 0
  bool uncovered = false;  // a count of 0
  bool any = false;
};

// An element without a count sets neither flag, so a page without coverage gets no coverage
// entries. Both flags can end up set.
void UseCount(int64_t hits, Used* used) {
  if (hits == kNotCounted) return;
  used->covered = used->covered || hits > 0;
  used->uncovered = used->uncovered || hits == 0;
}

Used UsedBy(const FlowDocument& document,
            const std::vector<RenderedDiagram>& shown) {
  Used used;
  for (const RenderedDiagram& rendered : shown) {
    const Diagram& diagram = document.diagrams[rendered.diagram];
    // Only boxes set `any`; clusters and edges alone do not bring up a legend.
    for (const DiagramBox& box : diagram.boxes) {
      used.boxes[static_cast<size_t>(box.kind)] = true;
      used.unreachable = used.unreachable || box.unreachable;
      used.stubs = used.stubs || box.debugStub;
      used.any = true;
      UseCount(box.hits, &used);
    }
    for (const DiagramCluster& cluster : diagram.clusters) {
      used.unreachable = used.unreachable || cluster.unreachable;
      UseCount(cluster.hits, &used);
    }
    for (const DiagramEdge& edge : diagram.edges) {
      used.edges[static_cast<size_t>(edge.kind)] = true;
      UseCount(edge.hits, &used);
    }
    // Goto markers are looked up in the drawn SVG text, not in the diagram's boxes. The pattern
    // has no closing quote, so further class names may follow. Steps that wait are kept apart from
    // the main SVG and need their own search.
    used.gotos = used.gotos ||
                 rendered.svg.find("class=\"node goto") != std::string::npos;
    for (const WaitingDrawing& step : rendered.waiting) {
      used.gotos = used.gotos ||
                   step.group.find("class=\"node goto") != std::string::npos;
    }
  }
  return used;
}

}  // namespace

void AddLegend(const FlowDocument& document,
               const std::vector<RenderedDiagram>& shown, Html* out) {
  const Used used = UsedBy(document, shown);
  if (!used.any) return;
  out->Markup(
      "<section class=\"legend\">\n<h2>Legend</h2>\n<ul class=\"legend\">\n");
  // The index is cast back to the enum, so the kinds must run from 0 without gaps up to the count.
  for (size_t i = 0; i < kBoxKindCount; ++i) {
    if (!used.boxes[i]) continue;
    const BoxStyle& style = StyleOf(static_cast<BoxKind>(i));
    AddLegendEntry(
        Swatch(style.shape, style.fill, style.line, style.border, "1"),
        BoxKindName(static_cast<BoxKind>(i)), out);
  }
  if (used.unreachable) {
    AddLegendEntry(
        Swatch("box", kUnreachableStyle.fill, kUnreachableStyle.line, "", "1"),
        "unreachable", out);
  }
  if (used.gotos) {
    AddLegendEntry(Swatch("box", "#ffffff", StyleOf(EdgeKind::kJump).color,
                          kGotoBorder, "1"),
                   "goto marker: a jump too long to draw, naming its target",
                   out);
  }
  if (used.stubs) {
    AddLegendEntry(Swatch("box", "#ffffff", kStubLine, "", kStubWidth),
                   "debug stub (-vt)", out);
  }
  for (size_t i = 0; i < kEdgeKindCount; ++i) {
    if (!used.edges[i]) continue;
    AddLegendEntry(LineSwatch(StyleOf(static_cast<EdgeKind>(i))),
                   EdgeKindName(static_cast<EdgeKind>(i)), out);
  }
  if (used.covered) {
    // A count applies to boxes and to edges, so this entry shows both swatches side by side in one
    // list item.
    AddLegendEntry(
        Html()
            .Add(Swatch("box", "#ffffff", kCoveredLine, "", kCoverageWidth))
            .Add(LineSwatch({kCoveredLine, false, kCoverageWidth})),
        "taken by the tests, \xC3\x97 how many times (a box, step or jump "
        "of any kind): solid",
        out);
  }
  if (used.uncovered) {
    AddLegendEntry(
        Html()
            .Add(Swatch("box", "#ffffff", kUncoveredLine, "dashed",
                        kUncoveredWidth))
            .Add(LineSwatch({kUncoveredLine, true, kUncoveredWidth})),
        "never taken by the tests: dashed", out);
  }
  out->Markup("</ul>\n</section>\n");
}

}  // namespace zemc
