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

// One import line: the component-entry form when `entryForm`, else the
// plain form. No message of its own.
int WriteImportLine(WriterContext& ctx, const ImportEntry* entry,
                    bool entryForm);

// The global-variables banner and block; prints the line of the piece
// that failed.
int WriteGlobalVar(WriterContext& ctx);

// The built-in writers. Each writes its comment and function, stores the
// pooled Python name in *name, and prints nothing. Writers whose function
// calls another built-in take that built-in's name.
int Write_Builtin_Object2Str(WriterContext& ctx, char** name);
int Write_Builtin_LoggerTraceVar(WriterContext& ctx, char** name,
                                 const char* object2Str);
int Write_Builtin_SetGlobalError(WriterContext& ctx, char** name);
int Write_Builtin_TradeInitialize(WriterContext& ctx, char** name);
int Write_Builtin_CheckRequest(WriterContext& ctx, char** name,
                               const char* setGlobalError);
int Write_Builtin_CheckResponse(WriterContext& ctx, char** name);
int Write_Builtin_SetDefaultExceptNode(WriterContext& ctx, char** name);
int Write_Builtin_GetDefaultExceptNode(WriterContext& ctx, char** name);
int Write_Inline_DefaultErrorHolder(WriterContext& ctx, char** name);
int Write_Inline_BoolFrame(WriterContext& ctx, char** name);
int Write_Inline_SwitchCaseFrame(WriterContext& ctx, char** name);
int Write_Inline_SetValueToContext(WriterContext& ctx, char** name);
int Write_Inline_GetGlobalErrorToDict(WriterContext& ctx, char** name);
int Write_Inline_SetGlobalError(WriterContext& ctx, char** name,
                                const char* setGlobalError);
int Write_Inline_SwitchToAsyncMode(WriterContext& ctx, char** name);

// The fifteen built-ins of a project script / the twelve of a package
// script, in their orders; each prints the failing writer's message with
// its code.
int WriteBuiltins(WriterContext& ctx, BuiltinNames* names);
int WritePackageBuiltins(WriterContext& ctx, PackageBuiltinNames* names);

}  // namespace zemc

#endif  // ZEMC_SCRIPT_SCRIPT_FRAME_H_
