// What zembuild prints of one document: one line, then, indented, zemc's
// warnings after a compile that succeeded, or all of zemc's lines after one
// that did not.
#ifndef ZEMC_WORKSPACE_COMPILE_REPORT_H_
#define ZEMC_WORKSPACE_COMPILE_REPORT_H_

#include <string>
#include <string_view>

#include "workspace/build_targets.h"

namespace zemc {

struct CompileReport {
  bool compiled = false;  // zemc's last line is ZEMC:OK!
  std::string text;       // the lines to print, each ending in a newline
};

// From everything zemc printed on standard output and standard error.
CompileReport ReportCompile(const BuildTarget& target, std::string_view log);

std::string UpToDateLine(const BuildTarget& target);
std::string MissingLine(const BuildTarget& target);
std::string WrongRootLine(const BuildTarget& target, const std::string& root);

// The reason after "ERROR: CODE=<code> DESP=" on the first line that begins
// so; "" when no line does.
std::string CodedReason(std::string_view log, unsigned code);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_COMPILE_REPORT_H_
