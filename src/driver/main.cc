// Process entry: parse, echo the two paths, compile in the chosen mode,
// print the verdict. The exit status is always 0; the verdict line is the
// result.
#include <cstdio>
#include <exception>

#include "driver/command_line.h"
#include "driver/compile_command.h"

namespace {

// Runs the compile of the mode; modes without a compiler print nothing.
// Returns false when there was nothing to compile.
bool Dispatch(const zemc::CompileOptions& options, uint32_t* result) {
  switch (options.mode) {
    case zemc::kProjectMode:
      *result = zemc::RunProjectCommand(options);
      return true;
    case zemc::kPackageMode:
      *result = zemc::RunPackageCommand(options);
      return true;
    default:
      return false;
  }
}

void Run(int argc, char** argv) {
  zemc::CompileOptions options;
  if (zemc::ParseCommandLine(&options, argc, argv) != 0) return;
  std::printf("ZEMC:SRC = %s\n", options.sourcePath);
  std::printf("ZEMC:DES = %s\n", options.destinationPath);
  uint32_t result = 0;
  bool compiled = false;
  try {
    compiled = Dispatch(options, &result);
  } catch (...) {
    // The compiler object is already destroyed; a compile that did not
    // come back is a failed compile, and the user must be told so.
    compiled = true;
    result = 0;
  }
  if (!compiled) return;
  std::fputs(result != 0 ? "ZEMC:OK!\n" : "ZEMC:FAILED!\n", stdout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Run(argc, argv);
  } catch (...) {
    // Nothing may leave the process but the lines already printed.
  }
  std::fflush(stdout);
  return 0;
}
