// Writing a Package script: the head, the one import list, the globals, the
// package's built-ins, then each component's node functions and its entry
// function.
#ifndef ZEMC_PACKAGE_PACKAGE_WRITER_H_
#define ZEMC_PACKAGE_PACKAGE_WRITER_H_

#include <string>

#include "model/identity.h"
#include "model/package.h"
#include "script/writer_context.h"

namespace zemc {

// Writes the whole script into the context's open stream. The first stage
// that fails names itself; what was written so far stays in the stream.
// 1 or 0.
int WritePackageScript(WriterContext& ctx, const Package& package);

}  // namespace zemc

#endif  // ZEMC_PACKAGE_PACKAGE_WRITER_H_
