// The built-in helper functions every script carries. They differ only in
// their texts and in which names fill the function's placeholders, so one
// table describes them and one routine writes any of them.
#include "script/builtins.h"

#include <cstring>

#include "base/timestamp.h"
#include "script/script_frame.h"
#include "script/script_templates.h"

namespace zemc {
namespace {

// Which names fill a function text's placeholders, in order.
enum class Fill {
  kSelf,                 // its own name once
  kSelfTwice,            // its own name twice
  kSelfTen,              // Object2Str calls itself for nested values
  kSelfThenOther,        // its name, then the built-in it calls
  kSelfTwiceThenOther,   // its name twice, then the built-in it calls
  kSelfTwiceThenOther4,  // its name twice, then the built-in it calls 4 times
};

struct BuiltinText {
  const char* pythonName;
  const char* writerName;
  const char* comment;   // placeholders: the Python name, a timestamp
  const char* function;
  Fill fill;
};

// In the order of the Builtin enumeration.
constexpr BuiltinText kBuiltinTexts[] = {
    {"ZEMC_Builtin_Object2Str", "Write_Builtin_Object2Str",
     script_text::kObject2StrComment, script_text::kObject2StrFunction,
     Fill::kSelfTen},
    {"ZEMC_Builtin_LoggerTraceVar", "Write_Builtin_LoggerTraceVar",
     script_text::kLoggerTraceVarComment,
     script_text::kLoggerTraceVarFunction, Fill::kSelfThenOther},
    {"ZEMC_Builtin_SetGlobalError", "Write_Builtin_SetGlobalError",
     script_text::kSetGlobalErrorComment,
     script_text::kSetGlobalErrorFunction, Fill::kSelf},
    {"ZEMC_Builtin_TradeInitialize", "Write_Builtin_TradeInitialize",
     script_text::kTradeInitializeComment,
     script_text::kTradeInitializeFunction, Fill::kSelf},
    {"ZEMC_Builtin_CheckRequest", "Write_Builtin_CheckRequest",
     script_text::kCheckRequestComment, script_text::kCheckRequestFunction,
     Fill::kSelfTwiceThenOther4},
    {"ZEMC_Builtin_CheckResponse", "Write_Builtin_CheckResponse",
     script_text::kCheckResponseComment,
     script_text::kCheckResponseFunction, Fill::kSelfTwice},
    {"ZEMC_Builtin_SetDefaultExceptNode",
     "Write_Builtin_SetDefaultExceptNode",
     script_text::kSetDefaultExceptNodeComment,
     script_text::kSetDefaultExceptNodeFunction, Fill::kSelf},
    {"ZEMC_Builtin_GetDefaultExceptNode",
     "Write_Builtin_GetDefaultExceptNode",
     script_text::kGetDefaultExceptNodeComment,
     script_text::kGetDefaultExceptNodeFunction, Fill::kSelf},
    {"ZEMC_Builtin_DefaultErrorHolder", "Write_Inline_DefaultErrorHolder",
     script_text::kDefaultErrorHolderComment,
     script_text::kDefaultErrorHolderFunction, Fill::kSelfTwice},
    {"ZEMC_Builtin_BoolFrame", "Write_Inline_BoolFrame",
     script_text::kBoolFrameComment, script_text::kBoolFrameFunction,
     Fill::kSelfTwice},
    {"ZEMC_Builtin_SwitchCaseFrame", "Write_Inline_SwitchCaseFrame",
     script_text::kSwitchCaseFrameComment,
     script_text::kSwitchCaseFrameFunction, Fill::kSelfTwice},
    {"ZEMC_Builtin_SetValueToContext", "Write_Inline_SetValueToContext",
     script_text::kSetValueToContextComment,
     script_text::kSetValueToContextFunction, Fill::kSelfTwice},
    {"ZEMC_Builtin_GetGlobalErrorToDict",
     "Write_Inline_GetGlobalErrorToDict",
     script_text::kGetGlobalErrorToDictComment,
     script_text::kGetGlobalErrorToDictFunction, Fill::kSelfTwice},
    // Its writer keeps the older name that failure messages show.
    {"ZEMC_Builtin_SetErrorToGlobal", "Write_Inline_SetGlobalError",
     script_text::kSetErrorToGlobalComment,
     script_text::kSetErrorToGlobalFunction, Fill::kSelfTwiceThenOther},
    {"ZEMC_Builtin_SwitchToAsyncMode", "Write_Inline_SwitchToAsyncMode",
     script_text::kSwitchToAsyncModeComment,
     script_text::kSwitchToAsyncModeFunction, Fill::kSelfTwice},
};

const BuiltinText& TextOf(Builtin builtin) {
  return kBuiltinTexts[static_cast<int>(builtin)];
}

bool CallsAnother(Fill fill) {
  return fill == Fill::kSelfThenOther || fill == Fill::kSelfTwiceThenOther ||
         fill == Fill::kSelfTwiceThenOther4;
}

bool WriteFunction(ScriptStream& stream, const BuiltinText& text,
                   const char* self, const char* other) {
  const char* f = text.function;
  switch (text.fill) {
    case Fill::kSelf:
      return stream.Write(f, self);
    case Fill::kSelfTwice:
      return stream.Write(f, self, self);
    case Fill::kSelfTen:
      return stream.Write(f, self, self, self, self, self, self, self, self,
                          self, self);
    case Fill::kSelfThenOther:
      return stream.Write(f, self, other);
    case Fill::kSelfTwiceThenOther:
      return stream.Write(f, self, self, other);
    case Fill::kSelfTwiceThenOther4:
      return stream.Write(f, self, self, other, other, other, other);
  }
  return false;
}

}  // namespace

int WriteBuiltin(CompilerBase& compiler, Builtin builtin, char** name,
                 const char* other) {
  const BuiltinText& text = TextOf(builtin);
  ScriptStream* stream = compiler.outputStream;
  if (stream == nullptr || name == nullptr) return 0;
  // The calling orders write the called built-in first; without its name
  // the function text could not be completed.
  if (CallsAnother(text.fill) && other == nullptr) return 0;

  char stamp[kTimestampSize] = {};
  FormatTimestamp(stamp);
  char* pooled = compiler.CopyToPool(
      text.pythonName, static_cast<uint32_t>(std::strlen(text.pythonName)));
  *name = pooled;
  if (pooled == nullptr) return 0;

  if (!stream->Write(text.comment, pooled, stamp)) return 0;
  return WriteFunction(*stream, text, pooled, other) ? 1 : 0;
}

const char* BuiltinWriterName(Builtin builtin) {
  return TextOf(builtin).writerName;
}

const char* BuiltinPythonName(Builtin builtin) {
  return TextOf(builtin).pythonName;
}

int Write_Builtin_Object2Str(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kObject2Str, name, nullptr);
}

int Write_Builtin_LoggerTraceVar(CompilerBase& compiler, char** name,
                                 const char* object2Str) {
  return WriteBuiltin(compiler, Builtin::kLoggerTraceVar, name, object2Str);
}

int Write_Builtin_SetGlobalError(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kSetGlobalError, name, nullptr);
}

int Write_Builtin_TradeInitialize(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kTradeInitialize, name, nullptr);
}

int Write_Builtin_CheckRequest(CompilerBase& compiler, char** name,
                               const char* setGlobalError) {
  return WriteBuiltin(compiler, Builtin::kCheckRequest, name, setGlobalError);
}

int Write_Builtin_CheckResponse(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kCheckResponse, name, nullptr);
}

int Write_Builtin_SetDefaultExceptNode(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kSetDefaultExceptNode, name,
                      nullptr);
}

int Write_Builtin_GetDefaultExceptNode(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kGetDefaultExceptNode, name,
                      nullptr);
}

int Write_Inline_DefaultErrorHolder(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kDefaultErrorHolder, name, nullptr);
}

int Write_Inline_BoolFrame(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kBoolFrame, name, nullptr);
}

int Write_Inline_SwitchCaseFrame(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kSwitchCaseFrame, name, nullptr);
}

int Write_Inline_SetValueToContext(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kSetValueToContext, name, nullptr);
}

int Write_Inline_GetGlobalErrorToDict(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kGetGlobalErrorToDict, name,
                      nullptr);
}

int Write_Inline_SetGlobalError(CompilerBase& compiler, char** name,
                                const char* setGlobalError) {
  return WriteBuiltin(compiler, Builtin::kSetErrorToGlobal, name,
                      setGlobalError);
}

int Write_Inline_SwitchToAsyncMode(CompilerBase& compiler, char** name) {
  return WriteBuiltin(compiler, Builtin::kSwitchToAsyncMode, name, nullptr);
}

}  // namespace zemc
