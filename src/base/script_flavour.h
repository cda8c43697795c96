// Which Python a script is written for.
#ifndef ZEMC_BASE_SCRIPT_FLAVOUR_H_
#define ZEMC_BASE_SCRIPT_FLAVOUR_H_

#include <cstdint>

namespace zemc {

// kPython2 scripts run under Python 2.7 only; kPython3 scripts run under
// Python 3 and under 2.7 alike.
enum class ScriptFlavour : uint8_t { kPython2 = 0, kPython3 = 1 };

// The flavour a -p argument asks for: one beginning with 3 the Python 3
// one, any other (or none) the Python 2.7 one.
constexpr ScriptFlavour FlavourNamed(const char* argument) {
  return argument != nullptr && argument[0] == '3' ? ScriptFlavour::kPython3
                                                   : ScriptFlavour::kPython2;
}
constexpr int kScriptFlavours = 2;

}  // namespace zemc

#endif  // ZEMC_BASE_SCRIPT_FLAVOUR_H_
