// The migration checks of -p3 with -w: the user's own Python that a
// document carries into the script as written (inline functions, the
// arguments of calls, debug code lines), read for what Python 3 cannot
// import, reads differently or fails on at run time.
#ifndef ZEMC_CHECKS_USER_CODE_CHECKS_H_
#define ZEMC_CHECKS_USER_CODE_CHECKS_H_

#include <vector>

#include "checks/flow_checks.h"
#include "model/package.h"
#include "model/project.h"

namespace zemc {

// The findings in document order, each at the element that holds the text
// (Data, Arg, Code), in the order they stand in it. Only texts the script
// gets are read: the arguments of calls that pass them, the code lines of
// debug stubs (which only virtual mode reads).
std::vector<Finding> CheckProjectUserCode(const Project& project);
std::vector<Finding> CheckPackageUserCode(const Package& package);

// Both lists of findings as one, in document order; of two at one element,
// the flow checks' first.
std::vector<Finding> MergeFindings(std::vector<Finding> flow,
                                   std::vector<Finding> userCode);

}  // namespace zemc

#endif  // ZEMC_CHECKS_USER_CODE_CHECKS_H_
