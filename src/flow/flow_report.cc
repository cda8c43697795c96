#include "flow/flow_report.h"

#include <string>

namespace zemc {

namespace {
constexpr uint32_t kWarningsAsErrorsCode = 189;
constexpr uint32_t kImportClashCode = 190;
}  // namespace

bool ReportFindings(CompilerBase& compiler,
                    const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    const std::string suffix = " [W" + std::to_string(finding.code) + "]";
    compiler.PrintLocated(finding.offset, "warning", finding.text.c_str(),
                          suffix.c_str());
  }
  if (compiler.flowChecks != FlowChecks::kError || findings.empty()) {
    return true;
  }
  compiler.Print("ERROR: CODE=%u DESP=%u flow check warning(s) with -w error\n",
                 kWarningsAsErrorsCode, static_cast<uint32_t>(findings.size()));
  return false;
}

void ReportImportClash(CompilerBase& compiler, const ImportClash& clash) {
  compiler.Print(
      "ERROR: CODE=%u DESP=Import name %s would stand for both %s and %s\n",
      kImportClashCode, clash.name.c_str(), clash.first.c_str(),
      clash.second.c_str());
}

}  // namespace zemc
