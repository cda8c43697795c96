// Where each function of a written script stands, by its name: the lines
// from its comment to its last line, counted from 1. Kept only for a tool
// that maps a script line back to the document.
#ifndef ZEMC_BASE_SCRIPT_LINES_H_
#define ZEMC_BASE_SCRIPT_LINES_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zemc {

struct ScriptLineRange {
  uint32_t first;
  uint32_t last;
};

class ScriptLines {
 public:
  // A name written twice keeps the later lines: the definition Python
  // keeps.
  void Add(const std::string& function, ScriptLineRange range) {
    ranges_[function] = range;
  }
  const ScriptLineRange* Find(const std::string& function) const {
    const auto found = ranges_.find(function);
    return found != ranges_.end() ? &found->second : nullptr;
  }

 private:
  std::unordered_map<std::string, ScriptLineRange> ranges_;
};

}  // namespace zemc

#endif  // ZEMC_BASE_SCRIPT_LINES_H_
