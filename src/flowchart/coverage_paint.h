// The coverage zemtest counts (its --coverage file), painted onto the
// diagrams of the document it counted: each box, step and edge gets its
// hit count, each diagram the steps, nodes and jumps reached.
#ifndef ZEMC_FLOWCHART_COVERAGE_PAINT_H_
#define ZEMC_FLOWCHART_COVERAGE_PAINT_H_

#include <string>

#include "flowchart/diagram.h"
#include "flowchart/flow_document.h"

namespace zemc {

// The format and version of the coverage files read.
constexpr char kCoverageFormat[] = "zemtest-coverage";
constexpr int kCoverageVersion = 1;
// A coverage file counts at most every node and jump of a document, a
// few dozen bytes each: no sane one comes near this, and reading stops
// here (a link to /dev/zero is refused before that, as no regular file).
constexpr uint64_t kLargestCoverageFile = 256ull << 20;

// Reads the coverage file `path` and paints what it counts of the document
// read from `documentPath`. False when the file cannot be read, is no
// coverage file, or counts another document or another version of it (its
// SHA-256 is not the document's, unless `allowVersions`); `error` then says
// so in one line naming the file and the place.
bool PaintCoverage(const std::string& path, const std::string& documentPath,
                   FlowDocument* document, std::string* error,
                   bool allowVersions = false);

// The same with the file's text already read; `documentHash`, the
// document's SHA-256, "" to take counts of any version.
bool PaintCoverageText(const std::string& text, const std::string& path,
                       const std::string& documentPath,
                       FlowDocument* document, std::string* error,
                       const std::string& documentHash = "");

// A diagram's heading: "Coverage: steps 3/3 (100.0%), nodes ..., jumps ...",
// without steps for a component.
std::string CoverageHeading(const DiagramCoverage& coverage);

// The words a count is shown with in a diagram: "×3".
std::string HitsText(int64_t hits);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_COVERAGE_PAINT_H_
