#include "checks/flow_report.h"

namespace zemc {

bool ReportFindings(Diagnostics& diag, const std::vector<Finding>& findings) {
  uint32_t errors = 0;
  for (const Finding& finding : findings) {
    const WarningPolicy::Verdict verdict =
        diag.warningPolicy.VerdictOf(finding.code);
    if (verdict == WarningPolicy::Verdict::kOff) continue;
    if (verdict == WarningPolicy::Verdict::kError) ++errors;
    // An error keeps the warning form, so that editors and CI read every
    // finding alike; the count line below is what fails the compile.
    diag.ReportWarning(finding.message, finding.code, finding.offset,
                       finding.end, finding.text);
  }
  if (errors == 0) return true;
  diag.Report<Msg::kWarningsAsErrors>(errors);
  return false;
}

void ReportImportClash(Diagnostics& diag, const ImportClash& clash) {
  diag.Report<Msg::kImportNameClash>(clash.name.c_str(), clash.first.c_str(),
                                     clash.second.c_str());
}

}  // namespace zemc
