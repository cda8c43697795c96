// The pieces that project and package scripts share.
#include "script/script_frame.h"

#include <cstddef>
#include <iterator>
#include <string>

#include "base/timestamp.h"
#include "model/identity.h"
#include "script/builtins.h"
#include "script/script_templates.h"

namespace zemc {
namespace {

// One built-in of the frame's order: which one, the field of the names
// record it fills, the field holding the built-in its function calls (none
// for most), and the line its failure is reported with, which names the
// built-in's writer.
struct BuiltinOrder {
  Builtin builtin;
  // A pointer to member, so one constant table works on whichever record the caller passes.
  char* BuiltinNames::*field;
  // The field named here must be filled by an earlier row, because its value is read when this row
  // is written.
  char* BuiltinNames::*calls;
  MessageOf<const char*> failed;
};

// Built-ins whose text names another come after that one. A package
// script writes the same order without the built-ins only trades use.
constexpr BuiltinOrder kOrder[] = {
    {Builtin::kObject2Str, &BuiltinNames::Object2Str, nullptr,
     Msg::kObject2StrFailed},
    {Builtin::kLoggerTraceVar, &BuiltinNames::LoggerTraceVar,
     &BuiltinNames::Object2Str, Msg::kLoggerTraceVarFailed},
    {Builtin::kSetGlobalError, &BuiltinNames::SetGlobalError, nullptr,
     Msg::kSetGlobalErrorFailed},
    {Builtin::kCheckRequest, &BuiltinNames::CheckRequest,
     &BuiltinNames::SetGlobalError, Msg::kCheckRequestFailed},
    {Builtin::kCheckResponse, &BuiltinNames::CheckResponse, nullptr,
     Msg::kCheckResponseFailed},
    {Builtin::kGetDefaultExceptNode, &BuiltinNames::GetDefaultExceptNode,
     nullptr, Msg::kGetDefaultExceptNodeFailed},
    {Builtin::kSetDefaultExceptNode, &BuiltinNames::SetDefaultExceptNode,
     nullptr, Msg::kSetDefaultExceptNodeFailed},
    {Builtin::kTradeInitialize, &BuiltinNames::TradeInitialize, nullptr,
     Msg::kTradeInitializeFailed},
    {Builtin::kBoolFrame, &BuiltinNames::BoolFrame, nullptr,
     Msg::kBoolFrameFailed},
    {Builtin::kDefaultErrorHolder, &BuiltinNames::DefaultErrorHolder, nullptr,
     Msg::kDefaultErrorHolderFailed},
    {Builtin::kSwitchCaseFrame, &BuiltinNames::SwitchCaseFrame, nullptr,
     Msg::kSwitchCaseFrameFailed},
    {Builtin::kSetValueToContext, &BuiltinNames::SetValueToContext, nullptr,
     Msg::kSetValueToContextFailed},
    {Builtin::kSetErrorToGlobal, &BuiltinNames::SetErrorToGlobal,
     &BuiltinNames::SetGlobalError, Msg::kSetErrorToGlobalFailed},
    {Builtin::kGetGlobalErrorToDict, &BuiltinNames::GetGlobalErrorToDict,
     nullptr, Msg::kGetGlobalErrorToDictFailed},
    {Builtin::kSwitchToAsyncMode, &BuiltinNames::SwitchToAsyncMode, nullptr,
     Msg::kSwitchToAsyncModeFailed},
};
// An enumerator added before kSwitchToAsyncMode raises kBuiltinCount, and the build stops until a
// row is added here.
static_assert(std::size(kOrder) == kBuiltinCount, "every built-in once");

}  // namespace

// Stamps the import heading with the time of writing. A failure gives 0 and no diagnostic;
// WriteHeadsAfter reports it.
int WriteImportHead(WriterContext& ctx) {
  char stamp[kTimestampSize] = {};
  FormatTimestamp(stamp);
  return ctx.out.Write(script_text::kImportHead, stamp) ? 1
                                                                       : 0;
}

int WriteImportLine(WriterContext& ctx, const ImportEntry* entry,
                    bool entryForm) {
  if (entry == nullptr) return 0;
  const Template<'s', 's', 's'>& line =
      entryForm ? script_text::kImportEntryLine : script_text::kImportPlainLine;
  const std::string imported = entryForm ? ComponentEntryName(entry->Method)
                                         : std::string(entry->Method);
  return ctx.out.Write(line, entry->Module, imported.c_str(),
                       ImportedName(entry->Module, entry->Method).c_str())
             ? 1
             : 0;
}

// Takes the outcome of the caller's own head as a flag, so that both head failures are reported
// here. The import head is not tried after a failed first head.
int WriteHeadsAfter(WriterContext& ctx, bool headWritten) {
  if (!headWritten) {
    ctx.diag.Report<Msg::kHeadWriteFailed>();
    return 0;
  }
  if (!WriteImportHead(ctx)) {
    ctx.diag.Report<Msg::kImportHeadWriteFailed>();
    return 0;
  }
  return 1;
}

// Follows the list's order and stops at the first failed line, reporting the message the caller
// chose. An empty list writes nothing and counts as success.
int WriteImportList(WriterContext& ctx, const ImportEntry* list,
                    bool allEntries, MessageOf<> failed) {
  for (const ImportEntry* e = list; e != nullptr; e = e->Next) {
    // Without allEntries, an IsEntry of exactly 1 selects the entry form; another value gives the
    // plain line.
    if (!WriteImportLine(ctx, e, allEntries || e->IsEntry == 1)) {
      ctx.diag.Report(failed);
      return 0;
    }
  }
  return 1;
}

// Banner and block are separate writes with separate messages, so the diagnostic tells which one
// failed.
int WriteGlobalVar(WriterContext& ctx) {
  ScriptStream* stream = &ctx.out;
  if (!stream->Write(script_text::kGlobalVarBanner)) {
    ctx.diag.Report<Msg::kGlobalVarBannerFailed>();
    return 0;
  }
  if (!stream->Write(script_text::kGlobalVarBlock)) {
    ctx.diag.Report<Msg::kGlobalVarBlockFailed>();
    return 0;
  }
  return 1;
}

// Fills the record row by row, so a later row finds the names it calls. The first failure is
// reported and ends the walk: earlier fields keep their names, and the failing row's field may be
// set too, since WriteBuiltin stores the name before it writes.
int WriteBuiltins(WriterContext& ctx, BuiltinNames* names) {
  if (names == nullptr) return 0;
  const bool trades = ctx.diag.kind() == CompilerKind::kProject;
  for (const BuiltinOrder& entry : kOrder) {
    if (!trades && IsTradeBuiltin(entry.builtin)) continue;
    // For CheckRequest this is the SetGlobalError name, filled one row earlier. Reading it before
    // the loop would give the value from before the run.
    const char* calls = entry.calls != nullptr ? names->*entry.calls : nullptr;
    if (!WriteBuiltin(ctx, entry.builtin, &(names->*entry.field), calls)) {
      ctx.diag.Report(entry.failed, BuiltinWriterName(entry.builtin));
      return 0;
    }
  }
  return 1;
}

}  // namespace zemc
