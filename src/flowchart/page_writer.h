// The HTML page of a document: one self-contained UTF-8 file that needs no
// network and no script to view. The head of the document, a contents
// list, a legend, then for each diagram shown its SVG and the findings
// about it.
#ifndef ZEMC_FLOWCHART_PAGE_WRITER_H_
#define ZEMC_FLOWCHART_PAGE_WRITER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "flowchart/flow_document.h"

namespace zemc {

struct RenderedDiagram {
  size_t diagram;   // index into FlowDocument::diagrams
  std::string svg;  // a standalone SVG document, as Graphviz writes it
};

std::string WritePage(const FlowDocument& document,
                      const std::vector<RenderedDiagram>& shown);

// The SVG element of a standalone SVG document, without the XML
// declaration, doctype and comments before it.
std::string InlineSvg(const std::string& svg);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_PAGE_WRITER_H_
