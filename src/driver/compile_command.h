// The compile zemc's command line asks for, of each kind: the compiler
// object lives only inside the call, so all of its memory is gone before
// the verdict is printed. (The pipeline's CompileProject compiles settings
// into a stream; this is the command around it.)
#ifndef ZEMC_DRIVER_COMPILE_COMMAND_H_
#define ZEMC_DRIVER_COMPILE_COMMAND_H_

#include <cstdint>

#include "driver/command_line.h"

namespace zemc {

// 1 when the script was written, 0 after a failure (already reported).
uint32_t RunProjectCommand(const CompileOptions& options);
uint32_t RunPackageCommand(const CompileOptions& options);

}  // namespace zemc

#endif  // ZEMC_DRIVER_COMPILE_COMMAND_H_
