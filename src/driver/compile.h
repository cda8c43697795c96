// One compile of each kind: the compiler object lives only inside the call,
// so all of its memory is gone before the verdict is printed.
#ifndef ZEMC_DRIVER_COMPILE_H_
#define ZEMC_DRIVER_COMPILE_H_

#include <cstdint>

#include "base/script_flavour.h"

namespace zemc {

// 1 when the script was written, 0 after a failure (already reported).
uint32_t CompileProject(const char* sourcePath, const char* destinationPath,
                        uint32_t virtualFlag, ScriptFlavour flavour);
uint32_t CompilePackage(const char* sourcePath, const char* destinationPath,
                        ScriptFlavour flavour);

}  // namespace zemc

#endif  // ZEMC_DRIVER_COMPILE_H_
