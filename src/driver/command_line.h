// The command line of the tool: options -s/-S source, -d/-D script,
// -m/-M compile mode, -v/-V virtual mode, -w/-W the flow checks, -p/-P the
// Python the script is for, each taking an argument either attached (-m2)
// or as the next word (-m 2).
#ifndef ZEMC_DRIVER_COMMAND_LINE_H_
#define ZEMC_DRIVER_COMMAND_LINE_H_

#include <cstdint>
#include <string_view>

#include "base/script_flavour.h"
#include "diag/warning_policy.h"

namespace zemc {

constexpr int kPathSize = 300;  // 299 bytes of path and a NUL
// The -m values of the two compilers: a <Project> root, a <Package> root.
constexpr uint8_t kProjectMode = 2;
constexpr uint8_t kPackageMode = 3;
constexpr uint8_t kSourceGiven = 0x0F;
constexpr uint8_t kDestinationGiven = 0xF0;
constexpr uint8_t kAllGiven = 0xFF;
constexpr char kOptionString[] =
    "s:S:d:D:m:M:v:V:"
    "w:W:"
    "p:P:";

struct CompileOptions {
  uint8_t givenFlags;  // kSourceGiven | kDestinationGiven when complete
  uint8_t mode;        // the -m value, signed remainder of 9, as a byte
  uint8_t virtualMode;
  char sourcePath[kPathSize];
  char destinationPath[kPathSize];
  ScriptFlavour scriptFlavour;  // kPython3 for -p3, else kPython2
  WarningPolicy warnings;       // every -w, applied in order
  // Set at the first -w word the policy does not take, which
  // refusedWarning views in its argument: the compile fails on it rather
  // than run without the checks asked for. Later -w are not applied.
  bool warningRefused;
  std::string_view refusedWarning;
};

struct OptionScanner {
  const char* argument;  // of the option last returned; null when none
  int32_t nextIndex;     // word 0 is the program name
  int32_t argc;
  const char* const* argv;
};

// Status codes of ParseCommandLine (0: the line is complete).
enum : uint32_t {
  kNoArguments = 110,
  kNoOptionsRecord = 115,
  kSourceWithoutArgument = 135,
  kDestinationWithoutArgument = 149,
  kModeWithoutArgument = 163,
  kIncompleteLine = 181,
};

void InitOptionScanner(OptionScanner* scanner, int32_t argc,
                       const char* const* argv);

// The next option letter with its argument stored in `argument` (null when
// there is none); '?' for an option that cannot be used, ':' for the word
// "-:", -1 when the scan is over. The first word that is not an option
// ends the scan.
int NextOption(OptionScanner* scanner, const char* options,
               const char** argument);

// Fills the record from the words; prints the usage text where the line
// cannot be used.
uint32_t ParseCommandLine(CompileOptions* options, int32_t argc,
                          const char* const* argv);

void PrintUsage(const char* const* argv);

}  // namespace zemc

#endif  // ZEMC_DRIVER_COMMAND_LINE_H_
