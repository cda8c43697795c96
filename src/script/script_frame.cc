// The pieces that project and package scripts share.
#include "script/script_frame.h"

#include <cstddef>

#include "base/timestamp.h"
#include "script/builtins.h"
#include "script/script_templates.h"

namespace zemc {
namespace {

// One built-in of a frame's order: which one, the field of the names
// record it fills, the field holding the built-in its function calls (none
// for most), and the code its failure is reported with.
template <class Names>
struct BuiltinOrder {
  Builtin builtin;
  char* Names::*field;
  char* Names::*calls;
  uint32_t code;
};

// Built-ins whose text names another come after that one.
constexpr BuiltinOrder<BuiltinNames> kProjectOrder[] = {
    {Builtin::kObject2Str, &BuiltinNames::Object2Str, nullptr, 2516},
    {Builtin::kLoggerTraceVar, &BuiltinNames::LoggerTraceVar,
     &BuiltinNames::Object2Str, 2522},
    {Builtin::kSetGlobalError, &BuiltinNames::SetGlobalError, nullptr, 2528},
    {Builtin::kCheckRequest, &BuiltinNames::CheckRequest,
     &BuiltinNames::SetGlobalError, 2534},
    {Builtin::kCheckResponse, &BuiltinNames::CheckResponse, nullptr, 2540},
    {Builtin::kGetDefaultExceptNode, &BuiltinNames::GetDefaultExceptNode,
     nullptr, 2546},
    {Builtin::kSetDefaultExceptNode, &BuiltinNames::SetDefaultExceptNode,
     nullptr, 2552},
    {Builtin::kTradeInitialize, &BuiltinNames::TradeInitialize, nullptr,
     2558},
    {Builtin::kBoolFrame, &BuiltinNames::BoolFrame, nullptr, 2565},
    {Builtin::kDefaultErrorHolder, &BuiltinNames::DefaultErrorHolder, nullptr,
     2571},
    {Builtin::kSwitchCaseFrame, &BuiltinNames::SwitchCaseFrame, nullptr,
     2577},
    {Builtin::kSetValueToContext, &BuiltinNames::SetValueToContext, nullptr,
     2583},
    {Builtin::kSetErrorToGlobal, &BuiltinNames::SetErrorToGlobal,
     &BuiltinNames::SetGlobalError, 2589},
    {Builtin::kGetGlobalErrorToDict, &BuiltinNames::GetGlobalErrorToDict,
     nullptr, 2595},
    {Builtin::kSwitchToAsyncMode, &BuiltinNames::SwitchToAsyncMode, nullptr,
     2601},
};

// The project's order without the three that only trades use.
constexpr BuiltinOrder<PackageBuiltinNames> kPackageOrder[] = {
    {Builtin::kObject2Str, &PackageBuiltinNames::Object2Str, nullptr, 1971},
    {Builtin::kLoggerTraceVar, &PackageBuiltinNames::LoggerTraceVar,
     &PackageBuiltinNames::Object2Str, 1977},
    {Builtin::kSetGlobalError, &PackageBuiltinNames::SetGlobalError, nullptr,
     1983},
    {Builtin::kGetDefaultExceptNode,
     &PackageBuiltinNames::GetDefaultExceptNode, nullptr, 1989},
    {Builtin::kSetDefaultExceptNode,
     &PackageBuiltinNames::SetDefaultExceptNode, nullptr, 1995},
    {Builtin::kBoolFrame, &PackageBuiltinNames::BoolFrame, nullptr, 2001},
    {Builtin::kDefaultErrorHolder, &PackageBuiltinNames::DefaultErrorHolder,
     nullptr, 2007},
    {Builtin::kSwitchCaseFrame, &PackageBuiltinNames::SwitchCaseFrame,
     nullptr, 2013},
    {Builtin::kSetValueToContext, &PackageBuiltinNames::SetValueToContext,
     nullptr, 2019},
    {Builtin::kSetErrorToGlobal, &PackageBuiltinNames::SetErrorToGlobal,
     &PackageBuiltinNames::SetGlobalError, 2025},
    {Builtin::kGetGlobalErrorToDict,
     &PackageBuiltinNames::GetGlobalErrorToDict, nullptr, 2031},
    {Builtin::kSwitchToAsyncMode, &PackageBuiltinNames::SwitchToAsyncMode,
     nullptr, 2037},
};

template <class Names, size_t N>
int WriteInOrder(CompilerBase& compiler, Names* names,
                 const BuiltinOrder<Names> (&order)[N]) {
  if (compiler.outputStream == nullptr || names == nullptr) return 0;
  for (const BuiltinOrder<Names>& entry : order) {
    const char* calls = entry.calls != nullptr ? names->*entry.calls : nullptr;
    if (!WriteBuiltin(compiler, entry.builtin, &(names->*entry.field),
                      calls)) {
      compiler.Print("ERROR: CODE=%u DESP=%s(...) Error\n", entry.code,
                     BuiltinWriterName(entry.builtin));
      return 0;
    }
  }
  return 1;
}

}  // namespace

int WriteImportHead(CompilerBase& compiler) {
  if (compiler.outputStream == nullptr) return 0;
  char stamp[kTimestampSize] = {};
  FormatTimestamp(stamp);
  return compiler.outputStream->Write(script_text::kImportHead, stamp) ? 1
                                                                       : 0;
}

int WriteImportLine(CompilerBase& compiler, const ImportEntry* entry,
                    bool entryForm) {
  if (compiler.outputStream == nullptr || entry == nullptr) return 0;
  const Template<'s', 's', 's', 's'>& line =
      entryForm ? script_text::kImportEntryLine : script_text::kImportPlainLine;
  return compiler.outputStream->Write(line, entry->Module, entry->Method,
                                      entry->Module, entry->Method)
             ? 1
             : 0;
}

int WriteGlobalVar(CompilerBase& compiler, uint32_t bannerCode,
                   uint32_t blockCode) {
  ScriptStream* stream = compiler.outputStream;
  if (stream == nullptr) return 0;
  if (!stream->Write(script_text::kGlobalVarBanner)) {
    compiler.Print("ERROR: CODE=%u DESP=WriteGlobalVar(...) Error\n",
                   bannerCode);
    return 0;
  }
  if (!stream->Write(script_text::kGlobalVarBlock)) {
    compiler.Print("ERROR: CODE=%u DESP=WriteGlobalVar(...) Error\n",
                   blockCode);
    return 0;
  }
  return 1;
}

int WriteBuiltins(CompilerBase& compiler, BuiltinNames* names) {
  return WriteInOrder(compiler, names, kProjectOrder);
}

int WritePackageBuiltins(CompilerBase& compiler, PackageBuiltinNames* names) {
  return WriteInOrder(compiler, names, kPackageOrder);
}

}  // namespace zemc
