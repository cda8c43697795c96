// The HTML pages of a document: self-contained UTF-8 files that need no
// network and show everything without script. One page holds the head of
// the document, a contents list, a legend of what its diagrams use, then
// for each diagram shown its SVG, what each of its boxes holds and the
// findings about it. A document too large for one page gets an index page
// and a page per diagram instead, linked both ways.
#ifndef ZEMC_FLOWCHART_PAGE_WRITER_H_
#define ZEMC_FLOWCHART_PAGE_WRITER_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "flowchart/flow_document.h"
#include "flowchart/svg_assembly.h"

namespace zemc {

struct RenderedDiagram {
  RenderedDiagram(size_t diagram, std::string svg,
                  std::vector<WaitingDrawing> waiting = {})
      : diagram(diagram), svg(std::move(svg)), waiting(std::move(waiting)) {}

  size_t diagram;   // index into FlowDocument::diagrams
  std::string svg;  // a standalone SVG document, as Graphviz writes it
  // The drawings of a trade's steps when `svg` holds only their places.
  std::vector<WaitingDrawing> waiting;
};

// How the pages of one document hang together.
struct PageSet {
  // The diagrams each have a page of their own, named by PageName, and
  // these are they, in order; empty when the diagrams shown are on one
  // page.
  std::vector<size_t> pages;
  // The Package document whose components a project's calls name, and the
  // address of its page; null when there is none.
  const FlowDocument* package = nullptr;
  std::string packagePage;
  // The trades with a page per step (step_pages.h), by their diagram's
  // index: the steps' documents, whose pages the index's search finds.
  std::vector<std::pair<size_t, const FlowDocument*>> stepPages;
};

constexpr char kIndexPage[] = "index.html";

// Past this much SVG on a page, its further diagrams are drawn when
// scrolled to: Chromium takes about half a second to lay out 1 MB of SVG
// with the details of its boxes.
constexpr size_t kEagerSvgBytes = 1u << 20;
// From this size on, zemflow warns that a page of its own per trade would
// serve better.
constexpr size_t kLargePageBytes = 8u << 20;

// The page of the diagrams shown: all of them, or with `set.pages` the one
// diagram of its own page.
std::string WritePage(const FlowDocument& document,
                      const std::vector<RenderedDiagram>& shown,
                      const PageSet& set = PageSet());

// The index of `set.pages`: the document's head, the errors and findings
// outside its diagrams, and the contents, linking each page.
std::string WriteIndexPage(const FlowDocument& document, const PageSet& set);

// The page of a trade with a page per step: its head, errors and a list
// of its steps linking their pages (`steps` is its StepDocument).
std::string WriteStepListPage(const FlowDocument& document, size_t diagram,
                              const FlowDocument& steps, const PageSet& set);

// The file name of a diagram's own page ("t3.html"), and of its file of
// another kind (`extension` with its dot).
std::string PageName(const Diagram& diagram,
                     const std::string& extension = ".html");

// The SVG element of a standalone SVG document, without the XML
// declaration, doctype and comments before it.
std::string InlineSvg(const std::string& svg);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_PAGE_WRITER_H_
