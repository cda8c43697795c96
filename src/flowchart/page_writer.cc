/*
 * Builds the HTML of flow diagram pages as strings: a single page holding the contents and the
 * diagrams shown, or an index page with separate diagram pages for a set. WritePage and
 * WriteIndexPage make a PageBuilder, which knows which diagrams can be linked to, and append the
 * parts to one string in the order they appear. The parts refer to each other by ids made from a
 * diagram's id, a box's id or a finding's place in its list, and the page's script looks up the
 * same ids and class names. The document's diagrams, errors, details and findings are parallel
 * lists, joined by the diagram's index.
 */
#include "flowchart/page_writer.h"

#include <cstring>

#include "flowchart/box_style.h"
#include "flowchart/display_text.h"
#include "flowchart/page_assets.h"

namespace zemc {
namespace {

std::string Escape(const std::string& text) { return EscapeMarkup(text); }

// " — description" after a name, when there is one.
std::string WithDescription(const std::string& description) {
  // The result brings its own leading space, so callers append it directly to a name, and an empty
  // description leaves no stray gap.
  if (description.empty()) return "";
  return " <span class=\"description\">" + Escape(description) + "</span>";
}

// Gives both the id of the section and the end of the links to it, so a change here moves the two
// together.
std::string SectionId(const Diagram& diagram) {
  return "diagram-" + diagram.id;
}

// The index counts from 0 and the id from 1: index 0 of a diagram "t1" gives "finding-t1-1". It
// must be the place in the diagram's whole findings list, because the list items and the links
// from the boxes both build the id from it.
std::string FindingId(const Diagram& diagram, size_t index) {
  return "finding-" + diagram.id + "-" + std::to_string(index + 1);
}

const char* DiagramKind(const FlowDocument& document) {
  return document.kind == DocumentKind::kProject ? "Trade" : "Component";
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The errors list may be shorter than the diagrams; a diagram past its end has none. The empty
// list is static because a reference to it is returned and must stay valid after the call.
const std::vector<ErrorChain>& ErrorsOf(const FlowDocument& document,
                                        size_t diagram) {
  static const std::vector<ErrorChain> kNone;
  return diagram < document.errors.size() ? document.errors[diagram] : kNone;
}

// As with the errors, a diagram without an entry gets the static empty list, and AddBoxes then
// writes nothing for it.
const std::vector<BoxDetails>& DetailsOf(const FlowDocument& document,
                                         size_t diagram) {
  static const std::vector<BoxDetails> kNone;
  return diagram < document.details.size() ? document.details[diagram] : kNone;
}

// Leaves the html and body elements open; PageEnd closes them, so the two calls belong around the
// rest of the page.
std::string PageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         Escape(title) + " \xE2\x80\x94 flow diagrams</title>\n" + kPageStyle +
         "</head>\n<body>\n";
}

// The script has to come last in the body. It runs as soon as it is read, looks up the figures and
// boxes that stand before it and puts its search bar into the body; in the head it would find none
// of these.
std::string PageEnd() {
  return std::string(kPageScript) + "</body>\n</html>\n";
}

// `link` makes the name a link to the index page.
void AddHead(const FlowDocument& document, bool link, std::string* page) {
  const char* kind =
      document.kind == DocumentKind::kProject ? "Project" : "Package";
  const std::string name = link ? "<a href=\"" + std::string(kIndexPage) +
                                      "\">" + Escape(document.name) + "</a>"
                                : Escape(document.name);
  *page += "<header>\n<h1><span class=\"kind\">" + std::string(kind) +
           "</span> " + name + "</h1>\n";
  if (!document.description.empty()) {
    *page +=
        "<p class=\"description\">" + Escape(document.description) + "</p>\n";
  }
  const std::pair<const char*, const std::string*> values[] = {
      {"Author", &document.author},
      {"Created", &document.created},
      {"Modified", &document.modified},
  };
  // The rows are gathered first, so that a document with neither author nor dates gets no empty
  // list element.
  std::string rows;
  for (const auto& value : values) {
    if (value.second->empty()) continue;
    rows += "<dt>" + std::string(value.first) + "</dt><dd>" +
            Escape(*value.second) + "</dd>\n";
  }
  if (!rows.empty()) *page += "<dl class=\"head\">\n" + rows + "</dl>\n";
  *page += "</header>\n";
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
    // The line breaks survive because the lines stand in a pre element.
    for (const std::string& line : chain.lines) *page += Escape(line) + "\n";
    *page += "</pre></li>\n";
  }
  *page += "</ul>\n";
}

void AddDocumentErrors(const FlowDocument& document, std::string* page) {
  // Returning early keeps the heading from appearing over an empty list.
  if (document.documentErrors.empty()) return;
  *page += std::string(
               "<section class=\"errors document\">\n<h2>Errors "
               "outside the ") +
           (document.kind == DocumentKind::kProject ? "trades" : "components") +
           "</h2>\n";
  AddErrors(document.documentErrors, page);
  *page += "</section>\n";
}

std::string FindingItem(const FindingLine& finding) {
  return "<span class=\"code\">W" + std::to_string(finding.code) +
         "</span> <span class=\"where\">" + std::to_string(finding.line) + ":" +
         std::to_string(finding.column) + "</span> " + Escape(finding.text);
}

// `diagram` null: the findings about the whole document.
void AddFindings(const std::vector<FindingLine>& findings,
                 const Diagram* diagram, bool errorsShown, std::string* page) {
  // An empty list still gets a sentence. When errors stand above it the sentence says "No other
  // findings", since a plain "No findings" would seem to contradict them.
  if (findings.empty()) {
    *page += errorsShown ? "<p class=\"none\">No other findings.</p>\n"
                         : "<p class=\"none\">No findings.</p>\n";
    return;
  }
  *page += "<ul class=\"findings\">\n";
  for (size_t i = 0; i < findings.size(); ++i) {
    const FindingLine& finding = findings[i];
    *page += "<li class=\"finding\"";
    // Findings about the whole document have no diagram to build an id from, so they get neither
    // an id nor a link to a box.
    if (diagram != nullptr) {
      *page += " id=\"" + FindingId(*diagram, i) + "\"";
    }
    *page += ">" + FindingItem(finding);
    if (diagram != nullptr && !finding.box.empty()) {
      *page += " <a class=\"box\" href=\"#" + finding.box +
               "\">\xE2\x86\x92 in the diagram</a>";
    }
    *page += "</li>\n";
  }
  *page += "</ul>\n";
}

void AddDocumentFindings(const FlowDocument& document, std::string* page) {
  // Here an empty list leaves out the whole section, so the "No findings." sentence of AddFindings
  // is not reached from this call.
  if (document.documentFindings.empty()) return;
  *page +=
      "<section class=\"findings document\">\n<h2>Findings about the "
      "whole document</h2>\n";
  AddFindings(document.documentFindings, nullptr, false, page);
  *page += "</section>\n";
}

// Draws a small stand-alone picture of a box style. A shape with "circle" in its name, or
// "ellipse", becomes an ellipse; hexagon and octagon share one six-sided figure; other shapes
// become a rectangle. `border` is compared as a whole word: "dashed" and "dotted" give the same
// dashes, and "rounded" gives a rectangle corners of radius 4.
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

// Only the name is escaped; the swatch is markup already and must be passed as such.
std::string LegendEntry(const std::string& swatch, const std::string& name) {
  return "<li>" + swatch + " " + Escape(name) + "</li>\n";
}

// What the diagrams of a page use, for its legend.
struct Used {
  // Indexed by the value of the kind itself, so the legend lists the kinds in the order of their
  // enum.
  bool boxes[kBoxKindCount] = {};
  bool edges[kEdgeKindCount] = {};
  bool unreachable = false;
  bool gotos = false;
  bool stubs = false;
  bool covered = false;    // a count above 0
  bool uncovered = false;  // a count of 0
  // Set by boxes alone: diagrams without a box get no legend, whatever else was noted.
  bool any = false;
};

void UseCount(int64_t hits, Used* used) {
  // An element that was not counted asks for neither coverage entry. Otherwise 4 hits turn on
  // "taken", 0 hits turn on "never taken", and a page with both shows both entries; a flag once on
  // stays on.
  if (hits == kNotCounted) return;
  used->covered = used->covered || hits > 0;
  used->uncovered = used->uncovered || hits == 0;
}

Used UsedBy(const FlowDocument& document,
            const std::vector<RenderedDiagram>& shown) {
  Used used;
  // Only the diagrams on this page are looked at, so a page of a set explains just what its own
  // drawing uses. `rendered.diagram` is an index into the document's diagrams, not into `shown`.
  for (const RenderedDiagram& rendered : shown) {
    const Diagram& diagram = document.diagrams[rendered.diagram];
    for (const DiagramBox& box : diagram.boxes) {
      used.boxes[static_cast<size_t>(box.kind)] = true;
      used.unreachable = used.unreachable || box.unreachable;
      used.stubs = used.stubs || box.debugStub;
      used.any = true;
      UseCount(box.hits, &used);
    }
    // A cluster has no entry of its own kind in the legend; it adds only to the unreachable and
    // coverage flags.
    for (const DiagramCluster& cluster : diagram.clusters) {
      used.unreachable = used.unreachable || cluster.unreachable;
      UseCount(cluster.hits, &used);
    }
    for (const DiagramEdge& edge : diagram.edges) {
      used.edges[static_cast<size_t>(edge.kind)] = true;
      UseCount(edge.hits, &used);
    }
    // The markers are recognised by their class in the finished SVG. Whatever writes the SVG must
    // keep "node goto" at the start of the class attribute; the search text has no closing quote,
    // so further classes may follow.
    used.gotos = used.gotos ||
                 rendered.svg.find("class=\"node goto") != std::string::npos;
  }
  return used;
}

// The kinds of box and edge the page's diagrams use, as they draw them,
// from the same style table.
void AddLegend(const Used& used, std::string* page) {
  if (!used.any) return;
  *page +=
      "<section class=\"legend\">\n<h2>Legend</h2>\n<ul class=\"legend\">\n";
  for (size_t i = 0; i < kBoxKindCount; ++i) {
    if (!used.boxes[i]) continue;
    // The cast selects the box overload of StyleOf; the loop over the edges below selects the
    // other one in the same way.
    const BoxStyle& style = StyleOf(static_cast<BoxKind>(i));
    *page += LegendEntry(
        Swatch(style.shape, style.fill, style.line, style.border, "1"),
        BoxKindName(static_cast<BoxKind>(i)));
  }
  if (used.unreachable) {
    *page += LegendEntry(
        Swatch("box", kUnreachableStyle.fill, kUnreachableStyle.line, "", "1"),
        "unreachable");
  }
  // The marker stands for a jump, so its border takes the colour of the jump edges.
  if (used.gotos) {
    *page +=
        LegendEntry(Swatch("box", "#ffffff", StyleOf(EdgeKind::kJump).color,
                           kGotoBorder, "1"),
                    "goto marker: a jump too long to draw, naming its "
                    "target");
  }
  if (used.stubs) {
    *page += LegendEntry(Swatch("box", "#ffffff", kStubLine, "", kStubWidth),
                         "debug stub (-vt)");
  }
  for (size_t i = 0; i < kEdgeKindCount; ++i) {
    if (!used.edges[i]) continue;
    const EdgeStyle& style = StyleOf(static_cast<EdgeKind>(i));
    const std::string colour = style.color;
    // The line ends at x = 32, where the base of the arrowhead begins, and the tip at 39 stays
    // within the width of 40. A dashed style affects only the line, not the head.
    const std::string swatch =
        "<svg width=\"40\" height=\"12\" viewBox=\"0 0 40 12\"><line x1=\"1\" "
        "y1=\"6\" x2=\"32\" y2=\"6\" stroke=\"" +
        colour + "\" stroke-width=\"" + style.width + "\"" +
        (style.dashed ? " stroke-dasharray=\"4,3\"" : "") +
        "/><polygon points=\"32,2 39,6 32,10\" fill=\"" + colour + "\"/></svg>";
    *page += LegendEntry(swatch, EdgeKindName(static_cast<EdgeKind>(i)));
  }
  if (used.covered) {
    *page += LegendEntry(
        Swatch("box", "#ffffff", kCoveredLine, "", kCoverageWidth),
        "taken by the tests, \xC3\x97 how many times (a box, step or jump "
        "of any kind)");
  }
  if (used.uncovered) {
    *page += LegendEntry(
        Swatch("box", "#ffffff", kUncoveredLine, "", kCoverageWidth),
        "never taken by the tests");
  }
  *page += "</ul>\n</section>\n";
}

// One page, or one page of a set: where each diagram of the document is,
// and what a box's call of a component leads to.
class PageBuilder {
 public:
  PageBuilder(const FlowDocument& document, const PageSet& set,
              const std::vector<RenderedDiagram>& shown)
      : document_(document),
        set_(set),
        split_(!set.pages.empty()),
        present_(document.diagrams.size(), false) {
    // A diagram counts as present when it has a page in the set or is shown on this page. With
    // three diagrams, an empty set and 0 and 2 shown, the flags are true, false, true, and the
    // contents leave out the second. The indexes are not checked, so they must lie below the
    // number of diagrams.
    for (size_t index : set.pages) present_[index] = true;
    for (const RenderedDiagram& rendered : shown) {
      present_[rendered.diagram] = true;
    }
  }

  // On a single page the address is the fragment alone; in a set the page's file name goes before
  // it, so the same link works from the index and from any other page of the set.
  std::string Href(size_t index) const {
    const Diagram& diagram = document_.diagrams[index];
    return (split_ ? PageName(diagram) : std::string()) + "#" +
           SectionId(diagram);
  }

  // Segments with their trades, or the components; only those present.
  void AddContents(std::string* page) const {
    *page += "<nav class=\"contents\">\n<h2>Contents</h2>\n<ul>\n";
    for (const DiagramGroup& group : document_.groups) {
      // The entries are collected before the segment's heading is written, so a segment with none
      // of its trades present is left out altogether.
      std::string entries;
      for (size_t index : group.diagrams) {
        if (present_[index]) entries += ContentsEntry(index);
      }
      if (entries.empty()) continue;
      // A package has no segments to show, so its components go straight into the outer list.
      if (document_.kind == DocumentKind::kPackage) {
        *page += entries;
        continue;
      }
      *page += "<li class=\"segment\"><span class=\"kind\">Segment</span> " +
               Escape(group.name) + WithDescription(group.description) +
               "\n<ul>\n" + entries + "</ul></li>\n";
    }
    *page += "</ul>\n</nav>\n";
  }

  // Back to the index, and on to the pages before and after.
  void AddPageLinks(size_t diagram, std::string* page) const {
    *page += "<nav class=\"pages\"><a href=\"" + std::string(kIndexPage) +
             "\">\xE2\x86\x91 Contents</a>";
    const std::vector<size_t>& pages = set_.pages;
    // The order of the set's pages decides what comes before and after, not the order of the
    // document. With pages 4, 7 and 9, page 7 links to 4 and 9, page 4 only onward and page 9 only
    // back.
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i] != diagram) continue;
      if (i > 0) *page += PageLink(pages[i - 1], "\xE2\x86\x90 ", "");
      if (i + 1 < pages.size()) {
        *page += PageLink(pages[i + 1], "", " \xE2\x86\x92");
      }
    }
    *page += "</nav>\n";
  }

  void AddDiagram(const RenderedDiagram& shown, std::string* page) const {
    const Diagram& diagram = document_.diagrams[shown.diagram];
    *page += "<section class=\"diagram\" id=\"" + SectionId(diagram) +
             "\" data-name=\"" + Escape(diagram.name) + "\">\n<h2><span " +
             "class=\"kind\">" + DiagramKind(document_) + "</span> " +
             Escape(diagram.name) + WithDescription(diagram.description) +
             "</h2>\n";
    // Kept for the findings below as well, whose wording for an empty list depends on whether
    // errors were shown.
    const std::vector<ErrorChain>& errors = ErrorsOf(document_, shown.diagram);
    AddErrors(errors, page);
    // A diagram with a reason for not being drawn shows that reason in place of the figure; its
    // SVG is then not used.
    if (!diagram.nothingToDraw.empty()) {
      *page += "<p class=\"empty\">" + Escape(diagram.nothingToDraw) + "</p>\n";
    } else {
      *page += "<figure>\n" + InlineSvg(shown.svg) + "</figure>\n";
    }
    AddBoxes(shown.diagram, page);
    *page += "<section class=\"findings\">\n<h3>Findings</h3>\n";
    // Read without a bounds check, so the findings list needs an entry, even an empty one, for
    // each diagram that is shown.
    AddFindings(document_.findings[shown.diagram], &diagram, !errors.empty(),
                page);
    *page += "</section>\n</section>\n";
  }

 private:
  std::string ContentsEntry(size_t index) const {
    const Diagram& diagram = document_.diagrams[index];
    // Builds the note after the name: two findings and one error give "2 findings, 1 error", one
    // kind alone stands without the comma, and with neither the span is left out.
    std::string counts;
    if (index < document_.findings.size() &&
        !document_.findings[index].empty()) {
      counts = Counted(document_.findings[index].size(), "finding", "findings");
    }
    const size_t errors = ErrorsOf(document_, index).size();
    if (errors != 0) {
      counts +=
          (counts.empty() ? "" : ", ") + Counted(errors, "error", "errors");
    }
    if (!counts.empty())
      counts = " <span class=\"count\">" + counts + "</span>";
    return "<li><a href=\"" + Href(index) + "\">" + Escape(diagram.name) +
           "</a>" + WithDescription(diagram.description) + counts + "</li>\n";
  }

  // `before` and `after` are put in unescaped and bring their own spaces, so the arrow stands
  // inside the link on the side it points to.
  std::string PageLink(size_t index, const char* before,
                       const char* after) const {
    const Diagram& diagram = document_.diagrams[index];
    return " <a href=\"" + PageName(diagram) + "\">" + before +
           DiagramKind(document_) + " " + Escape(diagram.name) + after + "</a>";
  }

  // The address of the component a call names, "" when it is not in the
  // document itself or the package named: a package's script is imported
  // as its file's name, or its Name.
  std::string ComponentHref(const BoxDetails& details) const {
    if (details.component.empty()) return "";
    // In a package a call is looked up in the document itself, in a project in the package that
    // came with the set. Without such a package there is nothing to link to.
    const bool own = document_.kind == DocumentKind::kPackage;
    const FlowDocument* package = own ? &document_ : set_.package;
    if (package == nullptr) return "";
    // A call without a module is taken to mean this package; a module that is named must equal the
    // package's module or its name.
    if (!details.componentModule.empty() &&
        details.componentModule != package->module &&
        details.componentModule != package->name) {
      return "";
    }
    for (size_t i = 0; i < package->diagrams.size(); ++i) {
      if (package->diagrams[i].name != details.component) continue;
      // Within the document itself a component may have been left off the page, and a link to it
      // would lead nowhere. The flags in present_ belong to document_, so they cannot be asked
      // about a separate package.
      if (own) return present_[i] ? Href(i) : "";
      return set_.packagePage + "#" + SectionId(package->diagrams[i]);
    }
    return "";
  }

  static std::string Lines(const DetailField& field) {
    // Lists and single values without lines look alike here, which keeps an empty field visible in
    // the table.
    if (field.lines.empty()) return "<td class=\"none\">none</td>";
    // A single value shows its first line only. A list of one member still becomes a numbered
    // list, so it can be told from a value.
    if (!field.list) {
      return "<td>" + Escape(field.lines[0]) + "</td>";
    }
    std::string cell = "<td><ol>";
    for (const std::string& line : field.lines) {
      cell += "<li><code>" + Escape(line) + "</code></li>";
    }
    return cell + "</ol></td>";
  }

  static void AddCode(const BoxDetails& details, std::string* page) {
    if (details.function.empty()) return;
    *page += "<p class=\"function\">Inline function <code>" +
             Escape(details.function) + "</code>" +
             (details.defined ? ":" : ": not in the document") + "</p>\n";
    // For a function the document lacks, the sentence above is all there is; no empty code block
    // follows it.
    if (!details.defined) return;
    *page += "<pre class=\"code\">";
    // The numbers count from 1. Each sits in a span of its own that the style sheet makes
    // unselectable, so code copied from the page comes without them.
    for (size_t i = 0; i < details.code.size(); ++i) {
      *page += "<span class=\"number\">" + std::to_string(i + 1) + "</span>" +
               Escape(details.code[i]) + "\n";
    }
    *page += "</pre>\n";
  }

  static void AddBoxFindings(const Diagram& diagram, const std::string& box,
                             const std::vector<FindingLine>& findings,
                             std::string* page) {
    std::string items;
    // The index runs over the whole findings list, not over the matches. If a box owns only the
    // third finding, its link must end in 3, because that is the id AddFindings gave the item.
    for (size_t i = 0; i < findings.size(); ++i) {
      if (findings[i].box != box) continue;
      items += "<li><a href=\"#" + FindingId(diagram, i) + "\">" +
               FindingItem(findings[i]) + "</a></li>\n";
    }
    if (!items.empty())
      *page += "<ul class=\"box-findings\">\n" + items + "</ul>\n";
  }

  // What each box holds, closed until asked for: its box links here.
  void AddBoxes(size_t index, std::string* page) const {
    const std::vector<BoxDetails>& all = DetailsOf(document_, index);
    if (all.empty()) return;
    const Diagram& diagram = document_.diagrams[index];
    *page += "<div class=\"boxes\">\n<h3>What each box holds</h3>\n";
    for (const BoxDetails& details : all) {
      // The script finds the details by the id "details-" plus the box's id, which is on the inner
      // div, and goes up from there to the enclosing details element to open it. Both the prefix
      // and the nesting must therefore stay as they are.
      const std::string& box = details.id;
      *page += "<details class=\"box\" data-box=\"" + box + "\"><summary>" +
               Escape(details.title) + "</summary>\n<div id=\"details-" + box +
               "\">\n<table>\n";
      for (const DetailField& field : details.fields) {
        *page += "<tr><th>" + Escape(field.name) + "</th>" + Lines(field) +
                 "</tr>\n";
      }
      *page += "</table>\n";
      AddCode(details, page);
      // Empty when the component cannot be reached from this page; the target is then still
      // readable in the table, without a link.
      const std::string href = ComponentHref(details);
      if (!href.empty()) {
        *page += "<p class=\"calls\">Calls the component <a href=\"" +
                 Escape(href) + "\">" + Escape(details.component) +
                 "</a></p>\n";
      }
      AddBoxFindings(diagram, box, document_.findings[index], page);
      *page += "<p class=\"show\"><a href=\"#" + box +
               "\">\xE2\x86\x92 in the diagram</a></p>\n</div></details>\n";
    }
    *page += "</div>\n";
  }

  // The document and the set are held by reference and must outlive the builder. The list of shown
  // diagrams is read in the constructor only.
  const FlowDocument& document_;
  const PageSet& set_;
  bool split_;
  std::vector<bool> present_;  // on this page, or on a page of the set
};

}  // namespace

// Graphviz writes an XML declaration and a doctype before the svg element, and these have no place
// inside an HTML body, so the text is cut at the element's start. A text without an svg element
// gives an empty string.
std::string InlineSvg(const std::string& svg) {
  const size_t start = svg.find("<svg");
  return start == std::string::npos ? std::string() : svg.substr(start);
}

// Links between pages are built from this name, so the files must be saved under the same one.
std::string PageName(const Diagram& diagram, const std::string& extension) {
  return diagram.id + extension;
}

std::string WritePage(const FlowDocument& document,
                      const std::vector<RenderedDiagram>& shown,
                      const PageSet& set) {
  const PageBuilder builder(document, set, shown);
  const bool split = !set.pages.empty();
  std::string title = document.name;
  // On a page of a set the first diagram shown names the page, so that several open pages can be
  // told apart by their titles.
  if (split && !shown.empty()) {
    title = document.diagrams[shown[0].diagram].name + " \xE2\x80\x94 " +
            document.name;
  }
  std::string page = PageStart(title);
  AddHead(document, split, &page);
  // A page of a set gets links to its neighbours and back to the index. The errors and findings
  // about the whole document and the contents stand on the index instead of being repeated on each
  // page.
  if (split) {
    if (!shown.empty()) builder.AddPageLinks(shown[0].diagram, &page);
  } else {
    AddDocumentErrors(document, &page);
    builder.AddContents(&page);
  }
  AddLegend(UsedBy(document, shown), &page);
  if (!split) AddDocumentFindings(document, &page);
  page += "<main>\n";
  for (const RenderedDiagram& rendered : shown) {
    builder.AddDiagram(rendered, &page);
  }
  page += "</main>\n";
  // The same links again at the foot, so that a reader at the end of a long page need not go back
  // up.
  if (split && !shown.empty()) builder.AddPageLinks(shown[0].diagram, &page);
  return page + PageEnd();
}

std::string WriteIndexPage(const FlowDocument& document, const PageSet& set) {
  // Nothing is shown here, so the contents list exactly the diagrams that have a page in the set.
  const PageBuilder builder(document, set, {});
  std::string page = PageStart(document.name);
  AddHead(document, false, &page);
  AddDocumentErrors(document, &page);
  builder.AddContents(&page);
  AddDocumentFindings(document, &page);
  return page + PageEnd();
}

}  // namespace zemc
