// The pieces of a script that project and package scripts share: the
// import head, the import lines, the global variables and the built-in
// functions. Each writer returns 1 or 0; a failed write to the stream is a
// failure.
#ifndef ZEMC_SCRIPT_SCRIPT_FRAME_H_
#define ZEMC_SCRIPT_SCRIPT_FRAME_H_

#include <cstdint>

#include "compiler/compiler_base.h"
#include "model/project.h"
#include "script/builtin_names.h"

namespace zemc {

// The import head with a fresh timestamp. No message of its own.
int WriteImportHead(CompilerBase& compiler);

// One import line: the component-entry form when `entryForm`, else the
// plain form. No message of its own.
int WriteImportLine(CompilerBase& compiler, const ImportEntry* entry,
                    bool entryForm);

// The global-variables banner and block; prints the line of the piece
// that failed.
int WriteGlobalVar(CompilerBase& compiler);

// The built-in writers. Each writes its comment and function, stores the
// pooled Python name in *name, and prints nothing. Writers whose function
// calls another built-in take that built-in's name.
int Write_Builtin_Object2Str(CompilerBase& compiler, char** name);
int Write_Builtin_LoggerTraceVar(CompilerBase& compiler, char** name,
                                 const char* object2Str);
int Write_Builtin_SetGlobalError(CompilerBase& compiler, char** name);
int Write_Builtin_TradeInitialize(CompilerBase& compiler, char** name);
int Write_Builtin_CheckRequest(CompilerBase& compiler, char** name,
                               const char* setGlobalError);
int Write_Builtin_CheckResponse(CompilerBase& compiler, char** name);
int Write_Builtin_SetDefaultExceptNode(CompilerBase& compiler, char** name);
int Write_Builtin_GetDefaultExceptNode(CompilerBase& compiler, char** name);
int Write_Inline_DefaultErrorHolder(CompilerBase& compiler, char** name);
int Write_Inline_BoolFrame(CompilerBase& compiler, char** name);
int Write_Inline_SwitchCaseFrame(CompilerBase& compiler, char** name);
int Write_Inline_SetValueToContext(CompilerBase& compiler, char** name);
int Write_Inline_GetGlobalErrorToDict(CompilerBase& compiler, char** name);
int Write_Inline_SetGlobalError(CompilerBase& compiler, char** name,
                                const char* setGlobalError);
int Write_Inline_SwitchToAsyncMode(CompilerBase& compiler, char** name);

// The fifteen built-ins of a project script / the twelve of a package
// script, in their orders; each prints the failing writer's message with
// its code.
int WriteBuiltins(CompilerBase& compiler, BuiltinNames* names);
int WritePackageBuiltins(CompilerBase& compiler, PackageBuiltinNames* names);

}  // namespace zemc

#endif  // ZEMC_SCRIPT_SCRIPT_FRAME_H_
