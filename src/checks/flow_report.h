// What a compile prints of the flow checks and the import names between
// reading the document and writing its script.
#ifndef ZEMC_CHECKS_FLOW_REPORT_H_
#define ZEMC_CHECKS_FLOW_REPORT_H_

#include <vector>

#include "diag/diagnostics.h"
#include "checks/flow_checks.h"
#include "checks/import_names.h"

namespace zemc {

// Prints each finding the diagnostics' warning policy leaves on as a
// located warning. False when the policy makes any of them an error; the
// line that counts those is printed then.
bool ReportFindings(Diagnostics& diag, const std::vector<Finding>& findings);

// Prints the line of a clash; the caller's chain follows it.
void ReportImportClash(Diagnostics& diag, const ImportClash& clash);

}  // namespace zemc

#endif  // ZEMC_CHECKS_FLOW_REPORT_H_
