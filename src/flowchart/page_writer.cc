/*
 * Writes the HTML pages around the drawn diagrams: one page with everything, one page of a set, a
 * list of a trade's steps, or the index of a set. Each public writer makes a PageBuilder, which
 * knows the diagrams present and how to address them, and appends the parts in reading order to
 * one Html buffer that it finally takes as a string. Links work because the same helpers make both
 * the ids and the addresses. When the drawings are large in total, parts are written as inert
 * script text for the page's script to show later.
 */
#include "flowchart/page_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "flowchart/box_style.h"
#include "flowchart/coverage_paint.h"
#include "flowchart/html_writer.h"
#include "flowchart/page_assets.h"
#include "flowchart/page_legend.h"
#include "flowchart/step_groups.h"
#include "flowchart/step_pages.h"
#include "flowchart/svg_assembly.h"

namespace zemc {
namespace {

// " — description" after a name, when there is one.
void AddDescription(const std::string& description, Html* out) {
  if (description.empty()) return;
  out->Markup(" ").Element("span", description, {{"class", "description"}});
}

// What a link to a box or step leads to: its id on this page, or a
// "page.html#id" on another page of the set (ids hold no '#').
std::string HrefTo(const std::string& target) {
  // "b7" becomes "#b7", while "t1.html#b7" stays as it is. AddStepList relies on this when it
  // replaces box ids with page addresses.
  return target.find('#') == std::string::npos ? "#" + target : target;
}

// Link targets and section ids both come from here, so the prefix can change in this one place.
std::string SectionId(const Diagram& diagram) {
  return "diagram-" + diagram.id;
}

// Numbers from 1: index 0 of diagram "t1" gives "finding-t1-1". The index is the position in the
// diagram's full list of findings; a position in a filtered list would lead to the wrong entry.
std::string FindingId(const Diagram& diagram, size_t index) {
  return "finding-" + diagram.id + "-" + std::to_string(index + 1);
}

const char* DiagramKind(const FlowDocument& document) {
  return document.kind == DocumentKind::kProject ? "Trade" : "Component";
}

// Counted(1, "finding", "findings") gives "1 finding"; 0 and 2 take the plural.
std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The error lists may be fewer than the diagrams, so an index past the end means no errors. The
// static empty list lets this return a reference in that case too; otherwise the reference lives
// as long as the document.
const std::vector<ErrorChain>& ErrorsOf(const FlowDocument& document,
                                        size_t diagram) {
  static const std::vector<ErrorChain> kNone;
  return diagram < document.errors.size() ? document.errors[diagram] : kNone;
}

// Works like ErrorsOf: a diagram past the end of the lists has no details, and the callers then
// write neither boxes nor search rows for it.
const std::vector<BoxDetails>& DetailsOf(const FlowDocument& document,
                                         size_t diagram) {
  static const std::vector<BoxDetails> kNone;
  return diagram < document.details.size() ? document.details[diagram] : kNone;
}

// Leaves the body and html elements open; PageEnd must close them after the content.
void PageStart(const std::string& title, Html* out) {
  out->Markup("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n")
      .Element("title", title + " \xE2\x80\x94 flow diagrams")
      .Markup("\n<style>\n")
      .Markup(kPageStyle)
      .Markup("</style>\n</head>\n<body>\n");
}

// The script comes last in the body, so the elements above it have been parsed by the time it
// runs.
void PageEnd(Html* out) {
  out->Markup("<script>\n")
      .Markup(kPageScript)
      .Markup("</script>\n</body>\n</html>\n");
}

// `link` makes the name a link to the index page.
void AddHead(const FlowDocument& document, bool link, Html* out) {
  const char* kind =
      document.kind == DocumentKind::kProject ? "Project" : "Package";
  out->Markup("<header>\n<h1>")
      .Element("span", kind, {{"class", "kind"}})
      .Markup(" ");
  if (link) {
    out->Element("a", document.name, {{"href", kIndexPage}});
  } else {
    out->Text(document.name);
  }
  out->Markup("</h1>\n");
  if (!document.description.empty()) {
    out->Element("p", document.description, {{"class", "description"}})
        .Markup("\n");
  }
  // Pointers avoid copying the strings; they stay valid because the document outlives this call.
  const std::pair<const char*, const std::string*> values[] = {
      {"Author", &document.author},
      {"Created", &document.created},
      {"Modified", &document.modified},
      {"Read", &document.readAs},
  };
  // The rows are gathered first so that a document with none of these values gets no empty list.
  Html rows;
  for (const auto& value : values) {
    if (value.second->empty()) continue;
    rows.Element("dt", value.first).Element("dd", *value.second).Markup("\n");
  }
  if (!rows.empty()) {
    out->Markup("<dl class=\"head\">\n").Add(rows).Markup("</dl>\n");
  }
  out->Markup("</header>\n");
}

// A chain that does not stop the compile was read past: the reader gave
// up the list it was in and the compile went on without the rest of it.
void AddErrors(const std::vector<ErrorChain>& errors, Html* out) {
  if (errors.empty()) return;
  out->Markup("<ul class=\"errors\">\n");
  for (const ErrorChain& chain : errors) {
    out->Open("li", {{"class",
                      chain.stopsCompile ? "error stops" : "error read_past"}});
    if (chain.line != 0) {
      out->Element(
             "span",
             std::to_string(chain.line) + ":" + std::to_string(chain.column),
             {{"class", "where"}})
          .Markup(" ");
    }
    out->Element("span",
                 chain.stopsCompile
                     ? "zemc stops here and writes no script (ZEMC:FAILED!)"
                     : "zemc prints this and compiles on without the rest of "
                       "the list it was reading, which is not drawn",
                 {{"class", "verdict"}})
        .Markup("\n<pre>");
    for (const std::string& line : chain.lines) out->Text(line).Markup("\n");
    out->Markup("</pre></li>\n");
  }
  out->Markup("</ul>\n");
}

// These errors belong to no diagram. WritePage adds them only on a page that holds the whole
// document; for a set they go on the index page.
void AddDocumentErrors(const FlowDocument& document, Html* out) {
  if (document.documentErrors.empty()) return;
  out->Markup("<section class=\"errors document\">\n")
      .Element("h2", document.kind == DocumentKind::kProject
                         ? "Errors outside the trades"
                         : "Errors outside the components")
      .Markup("\n");
  AddErrors(document.documentErrors, out);
  out->Markup("</section>\n");
}

// Used by the findings list and by the list inside a box, so a finding reads the same in both. It
// must write inline content only, because AddBoxFindings puts it inside a link.
void AddFindingItem(const FindingLine& finding, Html* out) {
  out->Element("span", "W" + std::to_string(finding.code), {{"class", "code"}})
      .Markup(" ")
      .Element(
          "span",
          std::to_string(finding.line) + ":" + std::to_string(finding.column),
          {{"class", "where"}})
      .Markup(" ")
      .Text(finding.text);
}

// `diagram` null: the findings about the whole document.
void AddFindings(const std::vector<FindingLine>& findings,
                 const Diagram* diagram, bool errorsShown, Html* out) {
  // With errors listed above, "No findings." would read as a contradiction, hence the other
  // wording. AddDocumentFindings returns earlier on an empty list and does not get here.
  if (findings.empty()) {
    out->Markup(errorsShown ? "<p class=\"none\">No other findings.</p>\n"
                            : "<p class=\"none\">No findings.</p>\n");
    return;
  }
  out->Markup("<ul class=\"findings\">\n");
  for (size_t i = 0; i < findings.size(); ++i) {
    const FindingLine& finding = findings[i];
    if (diagram != nullptr) {
      // The id is what the links in AddBoxFindings lead to. Findings about the whole document have
      // no diagram to build an id from, and no box links to them.
      out->Open("li", {{"class", "finding"}, {"id", FindingId(*diagram, i)}});
    } else {
      out->Open("li", {{"class", "finding"}});
    }
    AddFindingItem(finding, out);
    if (diagram != nullptr && !finding.box.empty()) {
      // The box may be an id on this page or, on a step list page, already a full address; HrefTo
      // takes both.
      out->Markup(" ").Element("a", "\xE2\x86\x92 in the diagram",
                               {{"class", "box"}, {"href", HrefTo(finding.box)}});
    }
    out->Markup("</li>\n");
  }
  out->Markup("</ul>\n");
}

void AddDocumentFindings(const FlowDocument& document, Html* out) {
  if (document.documentFindings.empty()) return;
  out->Markup(
      "<section class=\"findings document\">\n<h2>Findings about the "
      "whole document</h2>\n");
  AddFindings(document.documentFindings, nullptr, false, out);
  out->Markup("</section>\n");
}

// A diagram and its details wait as the text of a script element, which
// the browser neither parses nor lays out, unless that text would end the
// element (it never does: the texts in it are escaped).
bool CanWait(const std::string& svg) {
  // Looks at the six characters after each closing tag's start, in any letter case, as HTML does.
  // "SCRIPT" makes the answer false, while "svg" goes on to the next tag. Near the end of the text
  // substr just returns fewer characters.
  for (size_t at = svg.find("</"); at != std::string::npos;
       at = svg.find("</", at + 2)) {
    std::string name = svg.substr(at + 2, 6);
    for (char& c : name) c = static_cast<char>(std::tolower(c));
    if (name == "script") return false;
  }
  return true;
}

// Room for what waits, which the page's script fills when it comes near
// the window: a diagram (`svg` gives its height) with what its boxes
// hold, or without a diagram only what they hold.
void AddWaiting(const std::string* svg, const Html& body, Html* out) {
  // The reserved height keeps the scroll position steady when the drawing is filled in: 300 points
  // give 400 pixels. The min() stops a tall diagram from reserving more than 85% of the window's
  // height.
  if (svg != nullptr) {
    // Graphviz measures in points, the page in pixels.
    const long height = std::lround(SvgSize(*svg).height * 4 / 3);
    out->Open("div", {{"class", "lazy drawing"},
                      {"style",
                       "height: min(85vh, " + std::to_string(height) + "px)"}});
  } else {
    out->Open("div", {{"class", "lazy details"}});
  }
  // The browser does not run a script element of a type it does not know, so the body stays plain
  // text until the page's script reads it. The body must pass CanWait first, or it would close the
  // element early.
  out->Markup("\n")
      .Open("script", {{"type", "text/x-zemflow-html"}, {"class", "drawing"}})
      .Add(body)
      .Close("script")
      .Markup(svg != nullptr
                  ? "\n<p class=\"lazy\">This page is large: the diagram and "
                    "what its boxes hold are shown when scrolled to, by the "
                    "page's script. Without script, zemflow -o DIR/ writes "
                    "a page per trade.</p>\n</div>\n"
                  : "\n<p class=\"lazy\">This page is large: what each box "
                    "holds is shown when scrolled to, by the page's script. "
                    "Without script, zemflow -o DIR/ writes a page per "
                    "trade.</p>\n</div>\n");
}

// The rows a search finds the boxes of a diagram by: the page they are
// on ("" for this one), id, title, where it is ("Trade W200 · Step 2 · ")
// and what it calls.
void AddSearchRows(const FlowDocument& document, size_t index,
                   const std::string& page, nlohmann::json* rows) {
  const std::vector<BoxDetails>& all = DetailsOf(document, index);
  if (all.empty()) return;
  const Diagram& diagram = document.diagrams[index];
  const std::string trade =
      std::string(DiagramKind(document)) + " " + diagram.name + " \xC2\xB7 ";
  // Maps a box id to the text of its call. The pointers lead into the diagram's boxes, which do
  // not change here. Details whose id belongs to no box find no entry and get "" below.
  std::unordered_map<std::string, const std::string*> calls;
  for (const DiagramBox& box : diagram.boxes) calls[box.id] = &box.detail;
  for (const StepGroup& group : GroupByStep(diagram, all)) {
    for (size_t at : group.details) {
      // A step's own details are not placed inside the step: their row says "Trade W200 · ", while
      // a box in it says "Trade W200 · Step 2 · ".
      const bool inStep = at != group.stepDetails && !group.step.empty();
      const auto call = calls.find(all[at].id);
      // Five strings make one JSON array. It has no keys, so the position alone tells what a value
      // is, and the order must stay as it is.
      rows->push_back({page, all[at].id, all[at].title,
                       trade + (inStep ? group.step + " \xC2\xB7 " : ""),
                       call == calls.end() ? "" : *call->second});
    }
  }
}

// JSON in a script element the page's script reads. Inside it only
// "</script" would end it; with every '<' written as an escape no text
// can.
void AddJson(const nlohmann::json& data, Html::Attributes attributes,
             Html* out) {
  // The indent of -1 gives compact output on one line. The replace handler puts a replacement
  // character where the text is not valid UTF-8; the library's default would throw and no page
  // would be written.
  const std::string json =
      data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string safe;
  safe.reserve(json.size());
  for (char c : json) {
    // In JSON a '<' can occur only inside a string, where this escape is legal and parses back to
    // the same character, so the data read is unchanged.
    if (c == '<') {
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  out->Open("script", attributes).Embed(safe).Close("script").Markup("\n");
}

// One page, or one page of a set: where each diagram of the document is,
// and what a box's call of a component leads to.
class PageBuilder {
 public:
  // Keeps references to the document and the set, so both must outlive the builder; `shown` is
  // read only here and may be a temporary. Every index in `set.pages` and `shown` must be a valid
  // diagram index, since present_ is sized by the document's diagrams. A set with no pages means a
  // single page.
  PageBuilder(const FlowDocument& document, const PageSet& set,
              const std::vector<RenderedDiagram>& shown)
      : document_(document),
        set_(set),
        split_(!set.pages.empty()),
        present_(document.diagrams.size(), false) {
    for (size_t index : set.pages) present_[index] = true;
    for (const RenderedDiagram& rendered : shown) {
      present_[rendered.diagram] = true;
    }
  }

  // On a single page this is just "#diagram-" and the id; in a set the page's name comes before
  // it, so the same link works from the index and from other pages.
  std::string Href(size_t index) const {
    const Diagram& diagram = document_.diagrams[index];
    return (split_ ? PageName(diagram) : std::string()) + "#" +
           SectionId(diagram);
  }

  // Segments with their trades, or the components; only those present.
  void AddContents(Html* out) const {
    out->Markup("<nav class=\"contents\">\n<h2>Contents</h2>\n<ul>\n");
    for (const DiagramGroup& group : document_.groups) {
      // Entries are gathered before the heading is written, so a group with no diagram present
      // leaves no trace in the contents.
      Html entries;
      for (size_t index : group.diagrams) {
        if (present_[index]) AddContentsEntry(index, &entries);
      }
      if (entries.empty()) continue;
      // A package's components are listed directly, without a segment around them.
      if (document_.kind == DocumentKind::kPackage) {
        out->Add(entries);
        continue;
      }
      out->Markup("<li class=\"segment\"><span class=\"kind\">Segment</span> ")
          .Text(group.name);
      AddDescription(group.description, out);
      out->Markup("\n<ul>\n").Add(entries).Markup("</ul></li>\n");
    }
    out->Markup("</ul>\n</nav>\n");
  }

  // Back to the index, and on to the pages before and after.
  void AddPageLinks(size_t diagram, Html* out) const {
    out->Markup("<nav class=\"pages\">")
        .Element("a", "\xE2\x86\x91 Contents", {{"href", kIndexPage}});
    const std::vector<size_t>& pages = set_.pages;
    // Finds the diagram's place among the pages. The first page has no link back and the last none
    // onward, and a diagram that is not in the set gets only the link to the contents.
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i] != diagram) continue;
      if (i > 0) AddPageLink(pages[i - 1], "\xE2\x86\x90 ", "", out);
      if (i + 1 < pages.size()) {
        AddPageLink(pages[i + 1], "", " \xE2\x86\x92", out);
      }
    }
    out->Markup("</nav>\n");
  }

  // A diagram's section and its heading.
  void AddSectionStart(const Diagram& diagram, Html* out) const {
    // The section stays open for the errors, the drawing and the findings; AddStepList and
    // AddDiagram each close it at their end, after the inner findings section.
    out->Open("section", {{"class", "diagram"},
                          {"id", SectionId(diagram)},
                          {"data-name", diagram.name}})
        .Markup("\n<h2>")
        .Element("span", DiagramKind(document_), {{"class", "kind"}})
        .Markup(" ")
        .Text(diagram.name);
    AddDescription(diagram.description, out);
    out->Markup("</h2>\n");
  }

  // A trade's steps as links to their own pages.
  void AddStepList(size_t index, const FlowDocument& steps, Html* out) const {
    const Diagram& diagram = document_.diagrams[index];
    AddSectionStart(diagram, out);
    AddErrors(ErrorsOf(document_, index), out);
    out->Element("p",
                 "This trade has " + std::to_string(steps.diagrams.size()) +
                     " steps, each drawn on a page of its own:",
                 {{"class", "step-pages"}})
        .Markup("\n<ol class=\"step-pages\">\n");
    for (const Diagram& step : steps.diagrams) {
      // A step drawn as a frame takes its number from its first cluster. A step without clusters
      // takes it from its first box, so it must have at least one.
      out->Markup("<li>")
          .Element("a",
                   "Step " + (step.clusters.empty() ? step.boxes[0].number
                                                    : step.clusters[0].number),
                   {{"href", PageName(step)}});
      AddDescription(step.description, out);
      out->Markup("</li>\n");
    }
    out->Markup("</ol>\n");
    // The findings about its boxes lead to their steps' pages.
    const std::unordered_map<std::string, std::string> pages =
        StepPageIndex(steps);
    // A copy, because the box ids are rewritten for this page only. A finding whose box is on a
    // step's page gets that page's address; the others keep their own id.
    std::vector<FindingLine> findings = document_.findings[index];
    for (FindingLine& finding : findings) {
      const auto page = pages.find(finding.box);
      if (page != pages.end()) finding.box = page->second;
    }
    out->Markup("<section class=\"findings\">\n<h3>Findings</h3>\n");
    AddFindings(findings, &diagram, !ErrorsOf(document_, index).empty(), out);
    out->Markup("</section>\n</section>\n");
  }

  // What of a diagram is shown only when it comes near the window.
  enum class Wait { kNothing, kDetails, kAll };

  // Writes a diagram's whole section: errors, drawing, box details, findings. `wait` is only a
  // request: parts whose text could end a script element early are written in place whatever it
  // says. Errors and findings are never held back, so they can be read without the script.
  void AddDiagram(const RenderedDiagram& shown, Wait wait, Html* out) const {
    const Diagram& diagram = document_.diagrams[shown.diagram];
    AddSectionStart(diagram, out);
    const std::vector<ErrorChain>& errors = ErrorsOf(document_, shown.diagram);
    AddErrors(errors, out);
    // On a large page a trade's steps are drawn into their frames when
    // they come near the window.
    const bool stepsWait =
        wait != Wait::kNothing && CanWait(shown.svg) &&
        std::all_of(shown.waiting.begin(), shown.waiting.end(),
                    [](const WaitingDrawing& drawing) {
                      return CanWait(drawing.group);
                    });
    Html drawing;
    if (!diagram.nothingToDraw.empty()) {
      drawing.Element("p", diagram.nothingToDraw, {{"class", "empty"}})
          .Markup("\n");
    } else {
      // When the steps wait, the SVG is written with their frames unfilled and the groups follow
      // below as separate script elements. Otherwise FillWaiting puts them into the drawing here,
      // and nothing of them is written later.
      drawing.Markup("<figure>\n")
          .Embed(InlineSvg(stepsWait ? shown.svg
                                     : FillWaiting(shown.svg, shown.waiting)))
          .Markup("</figure>\n");
    }
    Html boxes;
    AddBoxes(shown.diagram, &boxes);
    // Drawing and details wait together or not at all, so both must pass the test. A diagram
    // without box details is written directly, even when kAll was asked for.
    const bool waits = wait != Wait::kNothing && CanWait(drawing.str()) &&
                       CanWait(boxes.str()) && !boxes.empty();
    if (!waits) {
      out->Add(drawing).Add(boxes);
    } else if (wait == Wait::kDetails || !diagram.nothingToDraw.empty()) {
      out->Add(drawing);
      AddWaiting(nullptr, boxes, out);
    } else {
      AddWaiting(&shown.svg, drawing.Add(boxes), out);
    }
    // Depends on stepsWait, not on waits: the steps may be held back while the drawing around them
    // is written directly. `data-place` tells which frame a group belongs to.
    if (stepsWait) {
      for (const WaitingDrawing& step : shown.waiting) {
        out->Open("script", {{"type", "text/x-zemflow-svg"},
                             {"class", "step-drawing"},
                             {"data-place", step.place}})
            .Embed(step.group)
            .Markup("</script>\n");
      }
    }
    // Details that wait are script text, not elements, so a search through the page's elements
    // would miss them. These rows stand in for them; the page name is "" because the boxes are on
    // this page.
    if (waits) {
      nlohmann::json rows = nlohmann::json::array();
      AddSearchRows(document_, shown.diagram, "", &rows);
      AddJson(rows, {{"type", "application/json"}, {"class", "search-rows"}},
              out);
    }
    out->Markup("<section class=\"findings\">\n<h3>Findings</h3>\n");
    AddFindings(document_.findings[shown.diagram], &diagram, !errors.empty(),
                out);
    out->Markup("</section>\n</section>\n");
  }

 private:
  // The counts are joined only when present: two findings and one error give "2 findings, 1
  // error", one error alone gives "1 error". An index past the end of the findings lists counts as
  // none.
  void AddContentsEntry(size_t index, Html* out) const {
    const Diagram& diagram = document_.diagrams[index];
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
    out->Markup("<li>").Element("a", diagram.name, {{"href", Href(index)}});
    AddDescription(diagram.description, out);
    if (!counts.empty()) {
      out->Markup(" ").Element("span", counts, {{"class", "count"}});
    }
    out->Markup("</li>\n");
  }

  // The arrow goes before the name for the previous page and after it for the next; the other
  // argument is "".
  void AddPageLink(size_t index, const char* before, const char* after,
                   Html* out) const {
    const Diagram& diagram = document_.diagrams[index];
    out->Markup(" ").Element("a",
                             before + std::string(DiagramKind(document_)) +
                                 " " + diagram.name + after,
                             {{"href", PageName(diagram)}});
  }

  // The address of the component a call names, "" when it is not in the
  // document itself or the package named: a package's script is imported
  // as its file's name, or its Name.
  std::string ComponentHref(const BoxDetails& details) const {
    // A package looks among its own components, a project in the package that came with the set,
    // if there is one. A call that names a module must match the package's module or name; a call
    // without one is matched by component name alone.
    if (details.component.empty()) return "";
    const bool own = document_.kind == DocumentKind::kPackage;
    const FlowDocument* package = own ? &document_ : set_.package;
    if (package == nullptr) return "";
    if (!details.componentModule.empty() &&
        details.componentModule != package->module &&
        details.componentModule != package->name) {
      return "";
    }
    for (size_t i = 0; i < package->diagrams.size(); ++i) {
      if (package->diagrams[i].name != details.component) continue;
      // The first component of that name decides. In the document itself it gets a link only if it
      // is present, so that no link leads nowhere; for a project the link goes to the section on
      // the package's page.
      if (own) return present_[i] ? Href(i) : "";
      return set_.packagePage + "#" + SectionId(package->diagrams[i]);
    }
    return "";
  }

  // A line that names a box or step links to it.
  static void AddLine(const DetailField& field, size_t i, Html* out) {
    // The links may be fewer than the lines, and an empty one means plain text; the size is tested
    // first so that the index stays in range.
    const bool linked = i < field.links.size() && !field.links[i].empty();
    if (linked) {
      out->Open("a", {{"class", "jump"}, {"href", HrefTo(field.links[i])}});
    }
    out->Text(field.lines[i]);
    if (linked) out->Close("a");
  }

  static void AddLines(const DetailField& field, Html* out) {
    if (field.lines.empty()) {
      out->Markup("<td class=\"none\">none</td>");
      return;
    }
    if (!field.list) {
      out->Markup("<td>");
      AddLine(field, 0, out);
      out->Markup("</td>");
      return;
    }
    out->Markup("<td><ol>");
    for (size_t i = 0; i < field.lines.size(); ++i) {
      out->Markup("<li><code>");
      AddLine(field, i, out);
      out->Markup("</code></li>");
    }
    out->Markup("</ol></td>");
  }

  // What the tests did with a line of the code: a mark in words as well
  // as in colour.
  static void AddLineRun(const BoxDetails& details, size_t line, Html* out) {
    // No runs at all means the function has no coverage, and its lines get no mark column.
    // Otherwise there must be one entry for each line of code, as both are read with the same
    // index.
    if (details.lineRuns.empty()) return;
    const BoxDetails::LineRun run = details.lineRuns[line];
    if (run == BoxDetails::LineRun::kNeverRan) {
      out->Element("span", "\xE2\x9C\x97 ",  // a ballot X
                   {{"class", "never-ran"}, {"title", "never ran in the tests"}});
    } else if (run == BoxDetails::LineRun::kRan) {
      out->Element("span", "\xE2\x9C\x93 ",  // a check mark
                   {{"class", "ran"}, {"title", "ran in the tests"}});
    } else {
      // Two spaces take the width of a mark and its space, so the code stays aligned inside the
      // preformatted block.
      out->Element("span", "  ", {{"class", "not-counted"}});
    }
  }

  // Three cases: no inline function writes nothing, one that is not defined writes only its name
  // with a note, and a defined one adds its code with line numbers from 1.
  static void AddCode(const BoxDetails& details, Html* out) {
    if (details.function.empty()) return;
    out->Markup("<p class=\"function\">Inline function ")
        .Element("code", details.function)
        .Markup(details.defined ? ":" : ": not in the document")
        .Markup("</p>\n");
    if (!details.defined) return;
    out->Markup("<pre class=\"code\">");
    for (size_t i = 0; i < details.code.size(); ++i) {
      out->Element("span", std::to_string(i + 1), {{"class", "number"}});
      AddLineRun(details, i, out);
      out->Text(details.code[i]).Markup("\n");
    }
    out->Markup("</pre>\n");
  }

  static void AddBoxFindings(const Diagram& diagram, const std::string& box,
                             const std::vector<FindingLine>& findings,
                             Html* out) {
    Html items;
    // Runs over the full list and skips the findings of other boxes, so that `i` is still the
    // number AddFindings used for the id. With findings 1 and 3 on this box, the links lead to
    // "-1" and "-3".
    for (size_t i = 0; i < findings.size(); ++i) {
      if (findings[i].box != box) continue;
      items.Markup("<li>").Open("a", {{"href", "#" + FindingId(diagram, i)}});
      AddFindingItem(findings[i], &items);
      items.Markup("</a></li>\n");
    }
    if (!items.empty()) {
      out->Markup("<ul class=\"box-findings\">\n").Add(items).Markup("</ul>\n");
    }
  }

  // What each box holds, closed until asked for: its box links here.
  // Grouped by step in document order, each step's own details first.
  void AddBoxes(size_t index, Html* out) const {
    // Writes nothing when there are no details; AddDiagram relies on that when it tests whether
    // the boxes are empty.
    const std::vector<BoxDetails>& all = DetailsOf(document_, index);
    if (all.empty()) return;
    const Diagram& diagram = document_.diagrams[index];
    // Built once for the diagram and shared by its boxes, which look up their hits, their incoming
    // edges and the titles of where those come from.
    const BoxIndex boxes(diagram, all);
    out->Markup("<div class=\"boxes\">\n<h3>What each box holds</h3>\n");
    const std::string trade =
        std::string(DiagramKind(document_)) + " " + diagram.name;
    for (const StepGroup& group : GroupByStep(diagram, all)) {
      if (!group.heading.empty()) {
        out->Element("h4", group.heading, {{"class", "step"}}).Markup("\n");
      }
      for (size_t at : group.details) {
        const BoxDetails& details = all[at];
        const bool ownStep = at == group.stepDetails;
        // The step's name is left out for the step's own details and for a group without a
        // heading, so the context then names only the trade or component.
        AddBox(
            diagram, boxes, details,
            trade + " \xC2\xB7 " +
                (ownStep || group.heading.empty() ? ""
                                                  : group.step + " \xC2\xB7 "),
            index, out);
      }
    }
    out->Markup("</div>\n");
  }

  void AddBox(const Diagram& diagram, const BoxIndex& boxes,
              const BoxDetails& details, const std::string& context,
              size_t index, Html* out) const {
    const std::string& box = details.id;
    // The plain id is the link target in the drawing, so the details use "details-" before it and
    // carry the id itself in `data-box`. This keeps ids unique and lets the link below lead back
    // to the drawing.
    out->Open("details", {{"class", "box"}, {"data-box", box}})
        .Markup("<summary>")
        .Element("span", context, {{"class", "context"}})
        .Text(details.title)
        .Markup("</summary>\n")
        .Open("div", {{"id", "details-" + box}})
        .Markup("\n<table>\n");
    for (const DetailField& field : details.fields) {
      out->Markup("<tr>").Element("th", field.name);
      AddLines(field, out);
      out->Markup("</tr>\n");
    }
    out->Markup("</table>\n");
    AddHits(boxes.Hits(box), out);
    AddReachedFrom(diagram, boxes, box, out);
    AddCode(details, out);
    const std::string href = ComponentHref(details);
    if (!href.empty()) {
      out->Markup("<p class=\"calls\">Calls the component ")
          .Element("a", details.component, {{"href", href}})
          .Markup("</p>\n");
    }
    AddBoxFindings(diagram, box, document_.findings[index], out);
    out->Markup("<p class=\"show\">")
        .Element("a", "\xE2\x86\x92 in the diagram", {{"href", "#" + box}})
        .Markup("</p>\n</div></details>\n");
  }

  // Uncounted and 0 differ: without a count nothing is written, while 0 is a result of its own, a
  // box the tests never took.
  static void AddHits(int64_t hits, Html* out) {
    if (hits == kNotCounted) return;
    out->Element("p",
                 hits == 0 ? std::string("Never taken by the tests")
                           : "Taken by the tests " + HitsText(hits),
                 {{"class", hits == 0 ? "hits uncovered" : "hits covered"}})
        .Markup("\n");
  }

  // Every node or step that jumps here, with how.
  static void AddReachedFrom(const Diagram& diagram, const BoxIndex& boxes,
                             const std::string& box, Html* out) {
    // The index gives positions in the diagram's edges, so it must be used with the same diagram
    // it was built from.
    const std::vector<size_t>& into = boxes.Into(box);
    if (into.empty()) return;
    out->Markup(
        "<p class=\"reached\">Reached from</p>\n<ul class=\"reached\">\n");
    for (size_t i : into) {
      const DiagramEdge& edge = diagram.edges[i];
      const std::string from = boxes.From(edge);
      // A jump shows its label after "RET "; any other edge shows the name of its kind.
      out->Markup("<li>")
          .Element("a", boxes.Title(from),
                   {{"class", "jump"}, {"href", "#" + from}})
          .Markup(" ")
          .Element("span",
                   edge.kind == EdgeKind::kJump ? "RET " + edge.label
                                                : EdgeKindName(edge.kind),
                   {{"class", "how"}})
          .Markup("</li>\n");
    }
    out->Markup("</ul>\n");
  }

  const FlowDocument& document_;
  const PageSet& set_;
  bool split_;
  std::vector<bool> present_;  // on this page, or on a page of the set
};

// Collects rows for every page of the set, so that the index page can search boxes that are not on
// it. Unlike the rows in AddDiagram, each one names the page its box is on.
void AddSearchIndex(const FlowDocument& document, const PageSet& set,
                    Html* out) {
  nlohmann::json rows = nlohmann::json::array();
  for (size_t index : set.pages) {
    // A trade split into steps has its boxes on the steps' pages, not on its own. Its rows
    // therefore come from the steps' document, with the page name of each step; other trades use
    // the main document.
    const auto paged =
        std::find_if(set.stepPages.begin(), set.stepPages.end(),
                     [index](const auto& entry) { return entry.first == index; });
    if (paged == set.stepPages.end()) {
      AddSearchRows(document, index, PageName(document.diagrams[index]), &rows);
      continue;
    }
    const FlowDocument& steps = *paged->second;
    for (size_t step = 0; step < steps.diagrams.size(); ++step) {
      AddSearchRows(steps, step, PageName(steps.diagrams[step]), &rows);
    }
  }
  AddJson(rows, {{"type", "application/json"}, {"id", "search-index"}}, out);
}

}  // namespace

// Drops what comes before the svg tag, such as an XML declaration and a doctype, which do not
// belong inside an HTML body. Text without such a tag gives an empty string.
std::string InlineSvg(const std::string& svg) {
  const size_t start = svg.find("<svg");
  return start == std::string::npos ? std::string() : svg.substr(start);
}

// The name rests on the diagram's id alone, so two diagrams with the same id would share one page.
std::string PageName(const Diagram& diagram, const std::string& extension) {
  return diagram.id + extension;
}

// Writes either a page of a set or, when the set has no pages, the single page with everything. A
// page of a set has links to its neighbours above and below, and leaves contents, document errors
// and document findings to the index page.
std::string WritePage(const FlowDocument& document,
                      const std::vector<RenderedDiagram>& shown,
                      const PageSet& set) {
  const PageBuilder builder(document, set, shown);
  const bool split = !set.pages.empty();
  std::string title = document.name;
  // A page of a set puts its first diagram's name before the document's, so that browser tabs can
  // be told apart.
  if (split && !shown.empty()) {
    title = document.diagrams[shown[0].diagram].name + " \xE2\x80\x94 " +
            document.name;
  }
  Html page;
  PageStart(title, &page);
  AddHead(document, split, &page);
  if (split) {
    if (!shown.empty()) builder.AddPageLinks(shown[0].diagram, &page);
  } else {
    AddDocumentErrors(document, &page);
    builder.AddContents(&page);
  }
  AddLegend(document, shown, &page);
  if (!split) AddDocumentFindings(document, &page);
  page.Markup("<main>\n");
  // The diagrams at the top of a large page are drawn as it opens, the
  // others when scrolled to, and what their boxes hold waits for all.
  const auto size = [](const RenderedDiagram& rendered) {
    // Counts the steps that wait too, since they are part of the page's bytes wherever they are
    // written.
    size_t bytes = rendered.svg.size();
    for (const WaitingDrawing& step : rendered.waiting) {
      bytes += step.group.size();
    }
    return bytes;
  };
  size_t all = 0;
  for (const RenderedDiagram& rendered : shown) all += size(rendered);
  size_t drawn = 0;
  // Example with a limit of 100 and drawings of 60, 60 and 30 bytes: the total of 150 is over, so
  // details wait for all. Before the three drawings 0, 60 and 120 bytes have been drawn, so only
  // the third waits as a whole. Adding the size after the call is what lets the first diagram show
  // at once.
  for (const RenderedDiagram& rendered : shown) {
    using Wait = PageBuilder::Wait;
    builder.AddDiagram(rendered,
                       all <= kEagerSvgBytes    ? Wait::kNothing
                       : drawn > kEagerSvgBytes ? Wait::kAll
                                                : Wait::kDetails,
                       &page);
    drawn += size(rendered);
  }
  page.Markup("</main>\n");
  if (split && !shown.empty()) builder.AddPageLinks(shown[0].diagram, &page);
  PageEnd(&page);
  return page.Take();
}

// The page of a trade whose steps have pages of their own. Nothing is drawn on it, so it has no
// legend and the builder gets no drawings; `diagram` is an index into `document`, not into
// `steps`.
std::string WriteStepListPage(const FlowDocument& document, size_t diagram,
                              const FlowDocument& steps, const PageSet& set) {
  const PageBuilder builder(document, set, {});
  Html page;
  PageStart(document.diagrams[diagram].name + " \xE2\x80\x94 " + document.name,
            &page);
  AddHead(document, true, &page);
  builder.AddPageLinks(diagram, &page);
  page.Markup("<main>\n");
  builder.AddStepList(diagram, steps, &page);
  page.Markup("</main>\n");
  builder.AddPageLinks(diagram, &page);
  PageEnd(&page);
  return page.Take();
}

// Needs the set's pages: no drawings are passed, so the contents list only the diagrams the set
// names. The name in the heading is not a link, since this is the page it would lead to.
std::string WriteIndexPage(const FlowDocument& document, const PageSet& set) {
  const PageBuilder builder(document, set, {});
  Html page;
  PageStart(document.name, &page);
  AddHead(document, false, &page);
  AddDocumentErrors(document, &page);
  builder.AddContents(&page);
  AddDocumentFindings(document, &page);
  AddSearchIndex(document, set, &page);
  PageEnd(&page);
  return page.Take();
}

}  // namespace zemc
