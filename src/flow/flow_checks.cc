/*
 * Both checks return an empty list of findings for any input.
 */
#include "flow/flow_checks.h"

namespace zemc {

std::vector<Finding> CheckProject(const Project&, bool) { return {}; }

std::vector<Finding> CheckPackage(const Package&) { return {}; }

}  // namespace zemc
