#include "flow/flow_report.h"

#include <string>

namespace zemc {

bool ReportFindings(CompilerBase& compiler, std::vector<Finding> findings) {
  for (const Finding& finding : findings) {
    const std::string suffix = " [W" + std::to_string(finding.code) + "]";
    compiler.PrintLocated(finding.offset, "warning", finding.text.c_str(),
                          suffix.c_str());
  }
  if (compiler.flowChecks != FlowChecks::kError || findings.empty()) {
    return true;
  }
  compiler.Report<Msg::kWarningsAsErrors>(
      static_cast<uint32_t>(findings.size()));
  return false;
}

void ReportImportClash(CompilerBase& compiler, const ImportClash& clash) {
  compiler.Report<Msg::kImportNameClash>(
      clash.name.c_str(), clash.first.c_str(), clash.second.c_str());
}

}  // namespace zemc
