// What the compilers do with the flow checks and the import names between
// reading the document and writing its script.
#ifndef ZEMC_FLOW_FLOW_REPORT_H_
#define ZEMC_FLOW_FLOW_REPORT_H_

#include <vector>

#include "compiler/compiler_base.h"
#include "flow/flow_checks.h"
#include "flow/import_names.h"

namespace zemc {

// Prints each finding as a located warning, with the import-form finding
// the readers noted. False when -w error turns them into a failed
// compile; the line that says so is printed then.
bool ReportFindings(CompilerBase& compiler, std::vector<Finding> findings);

// Prints the line of a clash; the caller's chain follows it.
void ReportImportClash(CompilerBase& compiler, const ImportClash& clash);

}  // namespace zemc

#endif  // ZEMC_FLOW_FLOW_REPORT_H_
