// A document's model as JSON, for programs: what the project's readers
// made of it (segments, inline functions, trades, steps, nodes, components
// with their Types, targets and jumps), the names of the Python functions
// the script gets for each, and the line and column of each element. Every
// element and jump carries the id its diagram gives it, so that what a
// program reports about an element (a test run's hit counts) can be shown
// on the picture. Texts are UTF-8.
#ifndef ZEMC_FLOWCHART_FLOW_JSON_H_
#define ZEMC_FLOWCHART_FLOW_JSON_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diag/line_index.h"
#include "flowchart/flow_document.h"
#include "model/package.h"
#include "model/project.h"

namespace zemc {

// Raised whenever the form of the model's JSON changes in a way a reader
// must know of; members added to an object leave it as it is.
constexpr int kModelJsonVersion = 1;

using Locator = std::function<SourcePosition(uint32_t)>;

// Fills document->groupJson and document->diagramJson from the model the
// document's diagrams, findings and errors were made of.
void AddModelJson(const Project& project, const Locator& locate,
                  FlowDocument* document);
void AddModelJson(const Package& package, const Locator& locate,
                  FlowDocument* document);

// The whole JSON text: the document's head, then the groups and the
// diagrams chosen (every group when all are chosen).
std::string ModelJson(const FlowDocument& document, const std::string& path,
                      bool virtualMode, const std::vector<size_t>& chosen);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_FLOW_JSON_H_
