// A document's model as JSON, for programs (zemtest, zemprobe, zemorigin
// read nothing else of a document): what the readers made of it
// (segments, inline functions, trades, steps, nodes, components with their
// Types, targets and jumps), each element's label, place and the Python
// names the script gives it, what each node's answer does, the lines of
// the script each generated function spans and the document lines of the
// user's code. Every element and jump carries the id its diagram gives
// it, so that what a program reports about an element (a test run's hit
// counts) can be shown on the picture. Texts are UTF-8. The form and its
// versions are described in man/zemflow.1.
#ifndef ZEMC_FLOWCHART_FLOW_JSON_H_
#define ZEMC_FLOWCHART_FLOW_JSON_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/script_lines.h"
#include "diag/line_index.h"
#include "flowchart/flow_document.h"
#include "model/package.h"
#include "model/project.h"

namespace zemc {

// Raised whenever the form of the model's JSON changes in a way a reader
// must know of; members added to an object leave it as it is.
constexpr int kModelJsonVersion = 2;

using Locator = std::function<SourcePosition(uint32_t)>;

// What the JSON is made of beyond the model: where offsets of the loaded
// text stand, the text itself and where the script put each function.
struct ModelSources {
  Locator locate;
  const char* text = nullptr;  // the loaded text
  uint32_t length = 0;
  const ScriptLines* lines = nullptr;
};

// Fills document->groupJson and document->diagramJson from the model the
// document's diagrams, findings and errors were made of.
void AddModelJson(const Project& project, const ModelSources& sources,
                  FlowDocument* document);
void AddModelJson(const Package& package, const ModelSources& sources,
                  FlowDocument* document);

// The whole JSON text: the document's head, then the groups and the
// diagrams chosen (every group when all are chosen).
std::string ModelJson(const FlowDocument& document, const std::string& path,
                      bool virtualMode, const std::vector<size_t>& chosen);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_FLOW_JSON_H_
