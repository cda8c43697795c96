// A document as zemflow shows it: compiled by zemc's own pipeline into a
// script thrown away, then turned into its head texts, its diagrams
// grouped as the document groups them, and the findings of the flow checks
// and the compile's error lines placed under the diagram they concern.
// Texts are UTF-8.
#ifndef ZEMC_FLOWCHART_FLOW_DOCUMENT_H_
#define ZEMC_FLOWCHART_FLOW_DOCUMENT_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diag/line_index.h"
#include "checks/flow_checks.h"
#include "flowchart/diagram.h"
#include "flowchart/node_details.h"
#include "pipeline/compile_session.h"

namespace zemc {

enum class DocumentKind { kProject, kPackage };

struct FindingLine {
  uint32_t code = 0;  // shown as W<code>
  uint32_t line = 0;
  uint32_t column = 0;
  std::string text;
  // The id of the box or step frame the finding is about, "" when it is
  // about none drawn.
  std::string box;
};

// One chain of error lines as zemc prints it, innermost first: what the
// reader read past, or why zemc writes no script.
struct ErrorChain {
  uint32_t line = 0;  // of the element it is located at; 0 when at none
  uint32_t column = 0;
  std::vector<std::string> lines;
  bool stopsCompile = false;  // the chain that ends in ZEMC:FAILED!
};

// A project's segment, or the one group of a package's components.
struct DiagramGroup {
  std::string name;
  std::string description;
  std::vector<size_t> diagrams;  // indices into FlowDocument::diagrams
};

struct FlowDocument {
  // The compile the document was read by: the model every diagram points
  // into lives as long as it. Null for a document built by hand.
  std::shared_ptr<const CompileSession> session;
  DocumentKind kind = DocumentKind::kProject;
  std::string name;
  // The module its script is imported as: the document's file name
  // without its directory and extension.
  std::string module;
  std::string description;
  std::string author;  // projects only
  std::string created;
  std::string modified;
  // How the document was read, when not as for Python 2.7: "zemc -p3".
  std::string readAs;
  ScriptFlavour flavour = ScriptFlavour::kPython2;
  std::vector<DiagramGroup> groups;
  std::vector<Diagram> diagrams;                   // in document order
  std::vector<std::vector<FindingLine>> findings;  // one list per diagram
  std::vector<FindingLine> documentFindings;       // about no one diagram
  std::vector<std::vector<ErrorChain>> errors;     // one list per diagram
  std::vector<ErrorChain> documentErrors;          // at no one diagram
  std::vector<std::vector<BoxDetails>> details;    // one list per diagram
  // With FlowReading::text, as flow_text.h writes them: the head's lines,
  // each group's and each diagram's.
  std::string text;
  std::vector<std::string> groupTexts;
  std::vector<std::string> texts;
  // With FlowReading::json, as flow_json.h writes them: each group's and
  // each diagram's.
  std::vector<nlohmann::ordered_json> groupJson;
  std::vector<nlohmann::ordered_json> diagramJson;
};

struct FlowReading {
  bool virtualMode = false;  // projects only
  // As zemc -p3 reads it: Python 3's keywords refused as names, and the
  // user's Python checked for what Python 3 reads otherwise.
  ScriptFlavour flavour = ScriptFlavour::kPython2;
  bool text = false;         // also render the document as text
  bool json = false;         // also render its model as JSON
  // A document whose root is no Project is read as a Package, and one
  // that cannot be loaded fails as a Package does.
  bool package = false;
};

// Reads the document at `path`, a Project or a Package by its root
// element. The error lines of its compile (`zemc -w all`'s, progress lines
// and flow check warnings left out) go to `errors`; false, when the
// document cannot be read at all, after printing them as zemc without -w
// does.
bool ReadFlowDocument(const char* path, const FlowReading& reading,
                      FILE* errors, FlowDocument* document);

// Places each finding under the diagram whose owner it names, or among the
// document's own findings, at the line and column `locate` gives its
// offset, and ties it to the box or step frame drawing the element it is
// located at.
void PlaceFindings(const std::vector<Finding>& findings,
                   const std::function<SourcePosition(uint32_t)>& locate,
                   FlowDocument* document);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_FLOW_DOCUMENT_H_
