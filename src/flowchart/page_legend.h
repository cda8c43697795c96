// The legend of a page: the kinds of box and edge its diagrams use, drawn
// from the same style table as the diagrams, and what coverage looks like
// when it is painted.
#ifndef ZEMC_FLOWCHART_PAGE_LEGEND_H_
#define ZEMC_FLOWCHART_PAGE_LEGEND_H_

#include <vector>

#include "flowchart/flow_document.h"
#include "flowchart/html_writer.h"
#include "flowchart/page_writer.h"

namespace zemc {

// Nothing when the diagrams shown have no boxes.
void AddLegend(const FlowDocument& document,
               const std::vector<RenderedDiagram>& shown, Html* out);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_PAGE_LEGEND_H_
