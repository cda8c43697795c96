// The Python names under which the built-in functions were written. Each
// built-in writer fills its own field; later writers read the fields when
// they write calls. Both records start with the same three fields so the
// writers of those three serve both compilers.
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

struct PackageBuiltinNames {
  char* Object2Str;
  char* LoggerTraceVar;
  char* SetGlobalError;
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
