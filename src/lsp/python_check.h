// The inline Python of a document compiled by the interpreter its script
// is for, when one is found: a PyFunction that Python cannot compile fails
// the import of the whole script, which zemc itself cannot see.
#ifndef ZEMC_LSP_PYTHON_CHECK_H_
#define ZEMC_LSP_PYTHON_CHECK_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zemc {

struct PythonFault {
  bool found = false;  // false: the source compiles (or was not checked)
  uint32_t line = 0;   // from 1, inside the source
  std::string text;    // Python's words
};

class PythonChecker {
 public:
  // Python 3 (3.8 or later, for -p3) or Python 2.7: on PATH, or under
  // ~/.pyenv/versions as the build looks for it.
  explicit PythonChecker(bool python3);
  const std::string& interpreter() const { return interpreter_; }

  // The fault of each GBK source, in order. One interpreter runs for all
  // the sources not checked before, and is ended after a bounded wait.
  std::vector<PythonFault> Check(const std::vector<std::string>& sources);

 private:
  bool Run(const std::vector<const std::string*>& sources,
           std::vector<PythonFault>* faults);

  std::string interpreter_;
  std::unordered_map<std::string, PythonFault> checked_;
};

}  // namespace zemc

#endif  // ZEMC_LSP_PYTHON_CHECK_H_
