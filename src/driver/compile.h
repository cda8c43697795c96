// One compile of each kind: the compiler object lives only inside the call,
// so all of its memory is gone before the verdict is printed.
#ifndef ZEMC_DRIVER_COMPILE_H_
#define ZEMC_DRIVER_COMPILE_H_

#include <cstdint>

#include "driver/command_line.h"

namespace zemc {

// 1 when the script was written, 0 after a failure (already reported).
uint32_t CompileProject(const CompileOptions& options);
uint32_t CompilePackage(const CompileOptions& options);

}  // namespace zemc

#endif  // ZEMC_DRIVER_COMPILE_H_
