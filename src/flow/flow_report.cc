/*
 * Prints flow findings as located warnings and reports import name clashes through the shared
 * Diagnostics.
 */
#include "flow/flow_report.h"

#include <string>

namespace zemc {

bool ReportFindings(Diagnostics& diag, const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    // Code 7 gives the suffix " [W7]".
    const std::string suffix = " [W" + std::to_string(finding.code) + "]";
    diag.PrintLocated(finding.offset, "warning", finding.text.c_str(),
                      suffix.c_str());
  }
  // Under kError, three findings add one closing report with count 3 and return false.
  if (diag.flowChecks != FlowChecks::kError || findings.empty()) return true;
  diag.Report<Msg::kWarningsAsErrors>(static_cast<uint32_t>(findings.size()));
  return false;
}

void ReportImportClash(Diagnostics& diag, const ImportClash& clash) {
  diag.Report<Msg::kImportNameClash>(clash.name.c_str(), clash.first.c_str(),
                                     clash.second.c_str());
}

}  // namespace zemc
