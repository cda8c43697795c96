// The project script, front to back: head, imports, globals, built-ins,
// then the segments.
#ifndef ZEMC_PROJECT_PROJECT_SCRIPT_WRITER_H_
#define ZEMC_PROJECT_PROJECT_SCRIPT_WRITER_H_

#include "model/project.h"
#include "script/writer_context.h"

namespace zemc {

// Writes the whole script into the context's open stream. The first stage
// that fails names itself; what was written so far stays in the stream.
// Virtual mode marks the head. 1 or 0.
int WriteProjectScript(WriterContext& ctx, const Project& project,
                       bool virtualMode);

}  // namespace zemc

#endif  // ZEMC_PROJECT_PROJECT_SCRIPT_WRITER_H_
