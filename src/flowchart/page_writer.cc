#include "flowchart/page_writer.h"

#include <cstring>

#include "flowchart/box_style.h"
#include "flowchart/display_text.h"

namespace zemc {
namespace {

constexpr char kStyleSheet[] = R"(<style>
body { font-family: Helvetica, Arial, sans-serif; margin: 0 2em 3em;
       color: #263238; background: #ffffff; }
h1 { margin: 0.8em 0 0.2em; }
h1 .kind, h2 .kind { color: #78909c; font-weight: normal; }
.description { color: #455a64; }
dl.head { display: grid; grid-template-columns: max-content auto;
          gap: 0.1em 1em; margin: 0.5em 0; }
dl.head dt { color: #78909c; }
dl.head dd { margin: 0; }
nav.contents ul { margin: 0.2em 0; }
ul.legend { list-style: none; padding: 0; display: flex; flex-wrap: wrap;
            gap: 0.3em 1.4em; font-size: 0.9em; }
ul.legend li { display: flex; align-items: center; gap: 0.4em; }
section.diagram { border-top: 1px solid #cfd8dc; margin-top: 2em; }
figure { margin: 1em 0; overflow-x: auto; }
figure svg { max-width: 100%; height: auto; }
ul.findings { padding-left: 1.2em; }
.finding .code { font-weight: bold; color: #b71c1c; }
.finding .where, .error .where { color: #78909c; }
p.none { color: #78909c; }
p.empty { font-style: italic; }
ul.errors { list-style: none; padding: 0.4em 0.8em; margin: 0.5em 0;
            border-left: 4px solid #b71c1c; background: #ffebee; }
.error .verdict { font-weight: bold; color: #b71c1c; }
.error pre { margin: 0.3em 0 0.6em; white-space: pre-wrap; }
</style>
)";

std::string Escape(const std::string& text) { return EscapeMarkup(text); }

// " — description" after a name, when there is one.
std::string WithDescription(const std::string& description) {
  if (description.empty()) return "";
  return " <span class=\"description\">" + Escape(description) + "</span>";
}

std::string SectionId(const Diagram& diagram) {
  return "diagram-" + diagram.id;
}

const char* DiagramKind(const FlowDocument& document) {
  return document.kind == DocumentKind::kProject ? "Trade" : "Component";
}

void AddHead(const FlowDocument& document, std::string* page) {
  const char* kind =
      document.kind == DocumentKind::kProject ? "Project" : "Package";
  *page += "<header>\n<h1><span class=\"kind\">" + std::string(kind) +
           "</span> " + Escape(document.name) + "</h1>\n";
  if (!document.description.empty()) {
    *page +=
        "<p class=\"description\">" + Escape(document.description) + "</p>\n";
  }
  const std::pair<const char*, const std::string*> values[] = {
      {"Author", &document.author},
      {"Created", &document.created},
      {"Modified", &document.modified},
  };
  std::string rows;
  for (const auto& value : values) {
    if (value.second->empty()) continue;
    rows += "<dt>" + std::string(value.first) + "</dt><dd>" +
            Escape(*value.second) + "</dd>\n";
  }
  if (!rows.empty()) *page += "<dl class=\"head\">\n" + rows + "</dl>\n";
  *page += "</header>\n";
}

std::string ContentsEntry(const Diagram& diagram) {
  return "<li><a href=\"#" + SectionId(diagram) + "\">" + Escape(diagram.name) +
         "</a>" + WithDescription(diagram.description) + "</li>\n";
}

// Segments with their trades, or the components; only what is shown.
void AddContents(const FlowDocument& document, const std::vector<bool>& shown,
                 std::string* page) {
  *page += "<nav class=\"contents\">\n<h2>Contents</h2>\n<ul>\n";
  for (const DiagramGroup& group : document.groups) {
    std::string entries;
    for (size_t index : group.diagrams) {
      if (shown[index]) entries += ContentsEntry(document.diagrams[index]);
    }
    if (entries.empty()) continue;
    if (document.kind == DocumentKind::kPackage) {
      *page += entries;
      continue;
    }
    *page += "<li class=\"segment\"><span class=\"kind\">Segment</span> " +
             Escape(group.name) + WithDescription(group.description) +
             "\n<ul>\n" + entries + "</ul></li>\n";
  }
  *page += "</ul>\n</nav>\n";
}

std::string Swatch(const char* shape, const char* fill, const char* line,
                   const char* border, const char* width) {
  const std::string paint =
      "fill=\"" + std::string(fill) + "\" stroke=\"" + line +
      "\" stroke-width=\"" + width + "\"" +
      (std::strcmp(border, "dashed") == 0 || std::strcmp(border, "dotted") == 0
           ? " stroke-dasharray=\"3,2\""
           : "");
  std::string figure;
  if (std::strstr(shape, "circle") != nullptr ||
      std::strcmp(shape, "ellipse") == 0) {
    figure = "<ellipse cx=\"15\" cy=\"9\" rx=\"13\" ry=\"7\" " + paint + "/>";
  } else if (std::strcmp(shape, "hexagon") == 0 ||
             std::strcmp(shape, "octagon") == 0) {
    figure = "<polygon points=\"6,2 24,2 29,9 24,16 6,16 1,9\" " + paint + "/>";
  } else {
    const char* corner = std::strcmp(border, "rounded") == 0 ? "4" : "0";
    figure = "<rect x=\"1\" y=\"2\" width=\"28\" height=\"14\" rx=\"" +
             std::string(corner) + "\" " + paint + "/>";
  }
  return "<svg width=\"30\" height=\"18\" viewBox=\"0 0 30 18\">" + figure +
         "</svg>";
}

std::string LegendEntry(const std::string& swatch, const std::string& name) {
  return "<li>" + swatch + " " + Escape(name) + "</li>\n";
}

// The kinds of box and edge as the diagrams draw them, from the same
// style table.
void AddLegend(const FlowDocument& document, std::string* page) {
  const bool project = document.kind == DocumentKind::kProject;
  *page +=
      "<section class=\"legend\">\n<h2>Legend</h2>\n<ul class=\"legend\">\n";
  for (size_t i = 0; i < kBoxKindCount; ++i) {
    const auto kind = static_cast<BoxKind>(i);
    const bool tradeOnly =
        kind >= BoxKind::kReferenceStep && kind != BoxKind::kMissing;
    if (kind == BoxKind::kOtherNode || (tradeOnly && !project)) continue;
    const BoxStyle& style = StyleOf(kind);
    *page += LegendEntry(
        Swatch(style.shape, style.fill, style.line, style.border, "1"),
        BoxKindName(kind));
  }
  *page += LegendEntry(
      Swatch("box", kUnreachableStyle.fill, kUnreachableStyle.line, "", "1"),
      "unreachable");
  *page += LegendEntry(Swatch("box", "#ffffff", StyleOf(EdgeKind::kJump).color,
                              kGotoBorder, "1"),
                       "goto marker: a jump too long to draw, naming its "
                       "target");
  if (project) {
    *page += LegendEntry(Swatch("box", "#ffffff", kStubLine, "", kStubWidth),
                         "debug stub (-vt)");
  }
  for (size_t i = 0; i < kEdgeKindCount; ++i) {
    const auto kind = static_cast<EdgeKind>(i);
    if (!project && kind != EdgeKind::kJump && kind != EdgeKind::kHandler) {
      continue;
    }
    const EdgeStyle& style = StyleOf(kind);
    const std::string colour = style.color;
    const std::string swatch =
        "<svg width=\"40\" height=\"12\" viewBox=\"0 0 40 12\"><line x1=\"1\" "
        "y1=\"6\" x2=\"32\" y2=\"6\" stroke=\"" +
        colour + "\" stroke-width=\"" + style.width + "\"" +
        (style.dashed ? " stroke-dasharray=\"4,3\"" : "") +
        "/><polygon points=\"32,2 39,6 32,10\" fill=\"" + colour + "\"/></svg>";
    *page += LegendEntry(swatch, EdgeKindName(kind));
  }
  *page += "</ul>\n</section>\n";
}

// A chain that does not stop the compile was read past: the reader gave
// up the list it was in and the compile went on without the rest of it.
void AddErrors(const std::vector<ErrorChain>& errors, std::string* page) {
  if (errors.empty()) return;
  *page += "<ul class=\"errors\">\n";
  for (const ErrorChain& chain : errors) {
    *page += std::string("<li class=\"error") +
             (chain.stopsCompile ? " stops" : " read_past") + "\">";
    if (chain.line != 0) {
      *page += "<span class=\"where\">" + std::to_string(chain.line) + ":" +
               std::to_string(chain.column) + "</span> ";
    }
    *page += std::string("<span class=\"verdict\">") +
             (chain.stopsCompile
                  ? "zemc stops here and writes no script (ZEMC:FAILED!)"
                  : "zemc prints this and compiles on without the rest of "
                    "the list it was reading, which is not drawn") +
             "</span>\n<pre>";
    for (const std::string& line : chain.lines) *page += Escape(line) + "\n";
    *page += "</pre></li>\n";
  }
  *page += "</ul>\n";
}

const std::vector<ErrorChain>& ErrorsOf(const FlowDocument& document,
                                        size_t diagram) {
  static const std::vector<ErrorChain> kNone;
  return diagram < document.errors.size() ? document.errors[diagram] : kNone;
}

void AddFindings(const std::vector<FindingLine>& findings, bool errorsShown,
                 std::string* page) {
  if (findings.empty()) {
    *page += errorsShown ? "<p class=\"none\">No other findings.</p>\n"
                         : "<p class=\"none\">No findings.</p>\n";
    return;
  }
  *page += "<ul class=\"findings\">\n";
  for (const FindingLine& finding : findings) {
    *page += "<li class=\"finding\"><span class=\"code\">W" +
             std::to_string(finding.code) + "</span> <span class=\"where\">" +
             std::to_string(finding.line) + ":" +
             std::to_string(finding.column) + "</span> " +
             Escape(finding.text) + "</li>\n";
  }
  *page += "</ul>\n";
}

void AddDiagram(const FlowDocument& document, const RenderedDiagram& shown,
                std::string* page) {
  const Diagram& diagram = document.diagrams[shown.diagram];
  *page += "<section class=\"diagram\" id=\"" + SectionId(diagram) +
           "\" data-name=\"" + Escape(diagram.name) + "\">\n<h2><span " +
           "class=\"kind\">" + DiagramKind(document) + "</span> " +
           Escape(diagram.name) + WithDescription(diagram.description) +
           "</h2>\n";
  const std::vector<ErrorChain>& errors = ErrorsOf(document, shown.diagram);
  AddErrors(errors, page);
  if (!diagram.nothingToDraw.empty()) {
    *page += "<p class=\"empty\">" + Escape(diagram.nothingToDraw) + "</p>\n";
  } else {
    *page += "<figure>\n" + InlineSvg(shown.svg) + "</figure>\n";
  }
  *page += "<section class=\"findings\">\n<h3>Findings</h3>\n";
  AddFindings(document.findings[shown.diagram], !errors.empty(), page);
  *page += "</section>\n</section>\n";
}

}  // namespace

std::string InlineSvg(const std::string& svg) {
  const size_t start = svg.find("<svg");
  return start == std::string::npos ? std::string() : svg.substr(start);
}

std::string WritePage(const FlowDocument& document,
                      const std::vector<RenderedDiagram>& shown) {
  std::vector<bool> isShown(document.diagrams.size(), false);
  for (const RenderedDiagram& rendered : shown)
    isShown[rendered.diagram] = true;
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      Escape(document.name) + " \xE2\x80\x94 flow diagrams</title>\n" +
      kStyleSheet + "</head>\n<body>\n";
  AddHead(document, &page);
  if (!document.documentErrors.empty()) {
    page += std::string("<section class=\"errors document\">\n<h2>Errors "
                        "outside the ") +
            (document.kind == DocumentKind::kProject ? "trades" : "components") +
            "</h2>\n";
    AddErrors(document.documentErrors, &page);
    page += "</section>\n";
  }
  AddContents(document, isShown, &page);
  AddLegend(document, &page);
  if (!document.documentFindings.empty()) {
    page +=
        "<section class=\"findings document\">\n<h2>Findings about the "
        "whole document</h2>\n";
    AddFindings(document.documentFindings, false, &page);
    page += "</section>\n";
  }
  page += "<main>\n";
  for (const RenderedDiagram& rendered : shown) {
    AddDiagram(document, rendered, &page);
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace zemc
