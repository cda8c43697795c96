// What a box of a diagram holds, as the page shows it when the box is
// opened: every field of its node (or of the step drawn as the box) as the
// compiler keeps it, and for a call of an inline function that function's
// Python. The document's own record of a node is a wall of XML with the
// Python as GBK hex; this is the same record read. Texts are UTF-8.
#ifndef ZEMC_FLOWCHART_NODE_DETAILS_H_
#define ZEMC_FLOWCHART_NODE_DETAILS_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "flowchart/diagram.h"
#include "model/package.h"
#include "model/project.h"

namespace zemc {

// One row of the details: a field's name and its value, a line per
// member where the field is a list; no lines when it is empty.
struct DetailField {
  std::string name;
  std::vector<std::string> lines;
  bool list = false;  // a list, even of one member
  // For each line that names a box or step of the diagram (a jump), the
  // id of that box or step; empty, or "" for a line that names none.
  std::vector<std::string> links;
};

struct BoxDetails {
  std::string id;     // the box's or the step frame's
  std::string title;  // "Node 2 N2@..." or "Step 1 ..."
  std::vector<DetailField> fields;
  // The inline function a Type-5 node calls: its name, and its Python a
  // line per entry, without line ends; `defined` false when the document
  // has no function of that name.
  std::string function;
  bool defined = false;
  std::vector<std::string> code;
  // With coverage: for each line of `code`, whether the tests ran it; a
  // line that is no statement is neither.
  enum class LineRun : char { kNotCounted, kRan, kNeverRan };
  std::vector<LineRun> lineRuns;
  // The component a component call or a step calls, split as its target
  // is: the module (the package's script) and the component's RefImpl.
  std::string componentModule;
  std::string component;
};

// The inline functions a project's nodes call, by name: of two with one
// name the first in document order, the definition the script runs last.
using InlineFunctions = std::map<std::string, const PyFunction*>;
InlineFunctions InlineFunctionsOf(const Project& project);

// The details of each step drawn as a frame, then of each box that draws
// a node or a step, in the diagram's order.
std::vector<BoxDetails> DiagramDetails(const Diagram& diagram,
                                       const InlineFunctions& functions);

// The lines of a text as the page numbers them: split at '\n', a '\r'
// before it dropped.
std::vector<std::string> SourceLines(const std::string& text);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_NODE_DETAILS_H_
