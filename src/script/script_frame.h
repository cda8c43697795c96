// The pieces of a script that project and package scripts share: the
// import head, the import lines, the global variables and the built-in
// functions. Each writer returns 1 or 0; a failed write to the stream is a
// failure.
#ifndef ZEMC_SCRIPT_SCRIPT_FRAME_H_
#define ZEMC_SCRIPT_SCRIPT_FRAME_H_

#include <cstdint>

#include "script/writer_context.h"
#include "model/project.h"
#include "script/builtin_names.h"

namespace zemc {

// The import head with a fresh timestamp. No message of its own.
int WriteImportHead(WriterContext& ctx);

// The head comment of the document, which the caller has just written (or
// failed to), then the import head; prints the line of the piece that
// failed.
int WriteHeadsAfter(WriterContext& ctx, bool headWritten);

// The import lines of a list, newest first: each in the form its entry
// keeps, or every one as a component entry; `failed` names a failure.
int WriteImportList(WriterContext& ctx, const ImportEntry* list,
                    bool allEntries, MessageOf<> failed);

// One import line: the component-entry form when `entryForm`, else the
// plain form. No message of its own.
int WriteImportLine(WriterContext& ctx, const ImportEntry* entry,
                    bool entryForm);

// The global-variables banner and block; prints the line of the piece
// that failed.
int WriteGlobalVar(WriterContext& ctx);

// The built-ins in their order, each filling its field of *names: fifteen
// in a project script, in a package script (the diagnostics' kind) all but
// the three only trades use. Prints the failing writer's message with its
// code.
int WriteBuiltins(WriterContext& ctx, BuiltinNames* names);

}  // namespace zemc

#endif  // ZEMC_SCRIPT_SCRIPT_FRAME_H_
