// The Python names under which the built-in functions were written. Each
// built-in writer fills its own field; later writers read the fields when
// they write calls. A package script leaves the fields of the built-ins
// only trades use empty.
#ifndef ZEMC_SCRIPT_BUILTIN_NAMES_H_
#define ZEMC_SCRIPT_BUILTIN_NAMES_H_

namespace zemc {

struct BuiltinNames {
  char* Object2Str;
  char* LoggerTraceVar;
  char* SetGlobalError;
  char* TradeInitialize;
  char* CheckRequest;
  char* CheckResponse;
  char* SetDefaultExceptNode;
  char* GetDefaultExceptNode;
  char* DefaultErrorHolder;
  char* BoolFrame;
  char* SwitchCaseFrame;
  char* SetValueToContext;
  char* GetGlobalErrorToDict;
  char* SetErrorToGlobal;
  char* SwitchToAsyncMode;
};

}  // namespace zemc

#endif  // ZEMC_SCRIPT_BUILTIN_NAMES_H_
