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

struct BuiltinText {
  const char* pythonName;
  const char* writerName;
  const Template<'s', 's'>* comment;  // the Python name, a timestamp
  bool callsAnother;                  // its function names another built-in
};

// In the order of the Builtin enumeration.
constexpr BuiltinText kBuiltinTexts[] = {
    {"ZEMC_Builtin_Object2Str", "Write_Builtin_Object2Str",
     &script_text::kObject2StrComment, false},
    {"ZEMC_Builtin_LoggerTraceVar", "Write_Builtin_LoggerTraceVar",
     &script_text::kLoggerTraceVarComment, true},
    {"ZEMC_Builtin_SetGlobalError", "Write_Builtin_SetGlobalError",
     &script_text::kSetGlobalErrorComment, false},
    {"ZEMC_Builtin_TradeInitialize", "Write_Builtin_TradeInitialize",
     &script_text::kTradeInitializeComment, false},
    {"ZEMC_Builtin_CheckRequest", "Write_Builtin_CheckRequest",
     &script_text::kCheckRequestComment, true},
    {"ZEMC_Builtin_CheckResponse", "Write_Builtin_CheckResponse",
     &script_text::kCheckResponseComment, false},
    {"ZEMC_Builtin_SetDefaultExceptNode", "Write_Builtin_SetDefaultExceptNode",
     &script_text::kSetDefaultExceptNodeComment, false},
    {"ZEMC_Builtin_GetDefaultExceptNode", "Write_Builtin_GetDefaultExceptNode",
     &script_text::kGetDefaultExceptNodeComment, false},
    {"ZEMC_Builtin_DefaultErrorHolder", "Write_Inline_DefaultErrorHolder",
     &script_text::kDefaultErrorHolderComment, false},
    {"ZEMC_Builtin_BoolFrame", "Write_Inline_BoolFrame",
     &script_text::kBoolFrameComment, false},
    {"ZEMC_Builtin_SwitchCaseFrame", "Write_Inline_SwitchCaseFrame",
     &script_text::kSwitchCaseFrameComment, false},
    {"ZEMC_Builtin_SetValueToContext", "Write_Inline_SetValueToContext",
     &script_text::kSetValueToContextComment, false},
    {"ZEMC_Builtin_GetGlobalErrorToDict", "Write_Inline_GetGlobalErrorToDict",
     &script_text::kGetGlobalErrorToDictComment, false},
    // Its writer keeps the older name that failure messages show.
    {"ZEMC_Builtin_SetErrorToGlobal", "Write_Inline_SetGlobalError",
     &script_text::kSetErrorToGlobalComment, true},
    {"ZEMC_Builtin_SwitchToAsyncMode", "Write_Inline_SwitchToAsyncMode",
     &script_text::kSwitchToAsyncModeComment, false},
};

const BuiltinText& TextOf(Builtin builtin) {
  return kBuiltinTexts[static_cast<int>(builtin)];
}

// The function texts take the built-in's own name (Object2Str calls
// itself for nested values) and, where its function calls another, that
// one's name.
bool WriteFunction(ScriptStream& s, Builtin builtin, const char* self,
                   const char* other) {
  using namespace script_text;
  switch (builtin) {
    case Builtin::kObject2Str:
      return s.Write(kObject2StrFunction, self, self, self, self, self, self,
                     self, self, self, self);
    case Builtin::kLoggerTraceVar:
      return s.Write(kLoggerTraceVarFunction, self, other);
    case Builtin::kSetGlobalError:
      return s.Write(kSetGlobalErrorFunction, self);
    case Builtin::kTradeInitialize:
      return s.Write(kTradeInitializeFunction, self);
    case Builtin::kCheckRequest:
      return s.Write(kCheckRequestFunction, self, self, other, other, other,
                     other);
    case Builtin::kCheckResponse:
      return s.Write(kCheckResponseFunction, self, self);
    case Builtin::kSetDefaultExceptNode:
      return s.Write(kSetDefaultExceptNodeFunction, self);
    case Builtin::kGetDefaultExceptNode:
      return s.Write(kGetDefaultExceptNodeFunction, self);
    case Builtin::kDefaultErrorHolder:
      return s.Write(kDefaultErrorHolderFunction, self, self);
    case Builtin::kBoolFrame:
      return s.Write(kBoolFrameFunction, self, self);
    case Builtin::kSwitchCaseFrame:
      return s.Write(kSwitchCaseFrameFunction, self, self);
    case Builtin::kSetValueToContext:
      return s.Write(kSetValueToContextFunction, self, self);
    case Builtin::kGetGlobalErrorToDict:
      return s.Write(kGetGlobalErrorToDictFunction, self, self);
    case Builtin::kSetErrorToGlobal:
      return s.Write(kSetErrorToGlobalFunction, self, self, other);
    case Builtin::kSwitchToAsyncMode:
      return s.Write(kSwitchToAsyncModeFunction, self, self);
  }
  return false;
}

}  // namespace

int WriteBuiltin(WriterContext& ctx, Builtin builtin, char** name,
                 const char* other) {
  const BuiltinText& text = TextOf(builtin);
  ScriptStream* stream = &ctx.out;
  if (name == nullptr) return 0;
  // The calling orders write the called built-in first; without its name
  // the function text could not be completed.
  if (text.callsAnother && other == nullptr) return 0;

  char stamp[kTimestampSize] = {};
  FormatTimestamp(stamp);
  const uint32_t refused = ctx.pool.refused;
  char* pooled = CopyToPool(
      ctx.pool, text.pythonName,
      static_cast<uint32_t>(std::strlen(text.pythonName)));
  *name = pooled;
  if (pooled == nullptr) {
    if (ctx.pool.refused != refused) ctx.diag.Report<Msg::kTextAlloc>();
    return 0;
  }

  if (!stream->Write(*text.comment, pooled, stamp)) return 0;
  return WriteFunction(*stream, builtin, pooled, other) ? 1 : 0;
}

const char* BuiltinWriterName(Builtin builtin) {
  return TextOf(builtin).writerName;
}

const char* BuiltinPythonName(Builtin builtin) {
  return TextOf(builtin).pythonName;
}

}  // namespace zemc
