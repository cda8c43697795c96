// The one routine behind every built-in writer, and the identities of the
// built-ins, so that the project and package frames can walk their orders
// from tables.
#ifndef ZEMC_SCRIPT_BUILTINS_H_
#define ZEMC_SCRIPT_BUILTINS_H_

#include "script/writer_context.h"

namespace zemc {

enum class Builtin {
  kObject2Str,
  kLoggerTraceVar,
  kSetGlobalError,
  kTradeInitialize,
  kCheckRequest,
  kCheckResponse,
  kSetDefaultExceptNode,
  kGetDefaultExceptNode,
  kDefaultErrorHolder,
  kBoolFrame,
  kSwitchCaseFrame,
  kSetValueToContext,
  kGetGlobalErrorToDict,
  kSetErrorToGlobal,
  kSwitchToAsyncMode,
};

// Writes the built-in's comment and function and stores its pooled Python
// name in *name. `other` is the name of the built-in its function calls
// (Object2Str for LoggerTraceVar, SetGlobalError for CheckRequest and
// SetErrorToGlobal) and is ignored by the rest. 1 or 0; prints nothing.
int WriteBuiltin(WriterContext& ctx, Builtin builtin, char** name,
                 const char* other);

// The writer's name as failure messages show it, e.g.
// "Write_Inline_SetGlobalError" for SetErrorToGlobal.
const char* BuiltinWriterName(Builtin builtin);

// True for the built-ins only a project script writes (its trades use
// them).
constexpr bool IsTradeBuiltin(Builtin builtin) {
  return builtin == Builtin::kTradeInitialize ||
         builtin == Builtin::kCheckRequest ||
         builtin == Builtin::kCheckResponse;
}

// The name the script defines the built-in under.
const char* BuiltinPythonName(Builtin builtin);
constexpr int kBuiltinCount = static_cast<int>(Builtin::kSwitchToAsyncMode) + 1;

}  // namespace zemc

#endif  // ZEMC_SCRIPT_BUILTINS_H_
