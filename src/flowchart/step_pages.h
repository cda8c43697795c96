// A trade of very many steps is too large to read, or to open, as one
// page: in a set of pages it gets a page per step, and its own page lists
// its steps with links to theirs. Each step's page draws the step alone,
// with the same ids for its boxes, so that addresses, links inside the
// step and the search work as on the trade's page.
#ifndef ZEMC_FLOWCHART_STEP_PAGES_H_
#define ZEMC_FLOWCHART_STEP_PAGES_H_

#include <cstddef>
#include <string>
#include <unordered_map>

#include "flowchart/flow_document.h"

namespace zemc {

// Past this many steps, or boxes, a trade of more than one step gets a
// page per step. Measured on generated trades, a page takes about 3.2 KB
// per box: 100 steps of 12 nodes make a 3.2 MB page, drawn in 0.3 s,
// 100 steps of 30 nodes a 9.6 MB one, past the size zemflow warns of
// (kLargePageBytes).
constexpr size_t kPagedSteps = 100;
constexpr size_t kPagedBoxes = 2500;

// Whether `diagram` is a trade of more than one step and more than
// kPagedSteps steps or kPagedBoxes boxes.
bool HasStepPages(const FlowDocument& document, size_t diagram);

// The trade `diagram` as a document of its own, one diagram per step
// drawn with its nodes (a frame), in order; named "W200 · Step 3", with
// the ids of the steps' frames.
// A jump in a step's details to another step leads to that step's page.
FlowDocument StepDocument(const FlowDocument& document, size_t diagram);

// Where each box and step of a StepDocument is: "t1_s3.html#t1_s3_n2" by
// its id.
std::unordered_map<std::string, std::string> StepPageIndex(
    const FlowDocument& steps);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_STEP_PAGES_H_
