// Running zemflow in the tests as the user runs it, on the examples.
#ifndef ZEMC_FLOWCHART_ZEMFLOW_RUN_TEST_H_
#define ZEMC_FLOWCHART_ZEMFLOW_RUN_TEST_H_

#include <string>
#include <vector>

#include "harness/harness.h"

namespace zemc_test {

inline std::string Example(const char* name) {
  return std::string(ZEMC_SOURCE_DIR) + "/examples/" + name;
}

inline ProcessResult Zemflow(std::vector<std::string> args) {
  args.insert(args.begin(), "zemflow");
  return RunProcess(ZEMFLOW_BINARY, args);
}

}  // namespace zemc_test

#endif  // ZEMC_FLOWCHART_ZEMFLOW_RUN_TEST_H_
