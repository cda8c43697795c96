// A document as zemflow shows it: read by the compilers' own readers, then
// turned into its head texts, its diagrams grouped as the document groups
// them, and the findings of the flow checks placed under the diagram they
// concern. Texts are UTF-8.
#ifndef ZEMC_FLOWCHART_FLOW_DOCUMENT_H_
#define ZEMC_FLOWCHART_FLOW_DOCUMENT_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "diag/line_index.h"
#include "flow/flow_checks.h"
#include "flowchart/diagram.h"

namespace zemc {

enum class DocumentKind { kProject, kPackage };

struct FindingLine {
  uint32_t code = 0;  // shown as W<code>
  uint32_t line = 0;
  uint32_t column = 0;
  std::string text;
};

// A project's segment, or the one group of a package's components.
struct DiagramGroup {
  std::string name;
  std::string description;
  std::vector<size_t> diagrams;  // indices into FlowDocument::diagrams
};

struct FlowDocument {
  DocumentKind kind = DocumentKind::kProject;
  std::string name;
  std::string description;
  std::string author;  // projects only
  std::string created;
  std::string modified;
  std::vector<DiagramGroup> groups;
  std::vector<Diagram> diagrams;                   // in document order
  std::vector<std::vector<FindingLine>> findings;  // one list per diagram
  std::vector<FindingLine> documentFindings;       // about no one diagram
};

// Reads the document at `path`, a Project or a Package by its root
// element; virtual mode applies to projects. On failure the lines zemc
// prints for the document (progress lines left out) go to `errors`, and
// false is returned.
bool ReadFlowDocument(const char* path, bool virtualMode, FILE* errors,
                      FlowDocument* document);

// Places each finding under the diagram whose owner it names, or among the
// document's own findings, at the line and column `locate` gives its
// offset.
void PlaceFindings(const std::vector<Finding>& findings,
                   const std::function<SourcePosition(uint32_t)>& locate,
                   FlowDocument* document);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_FLOW_DOCUMENT_H_
