// The project script, front to back: head, imports, globals, built-ins,
// then the segments. The first stage that fails names itself; what was
// written so far stays in the file.
#include "project/project_compiler.h"
#include "script/script_frame.h"
#include "script/script_templates.h"
#include "trade/trade_writer.h"

namespace zemc {
namespace {

int WriteHeadAndComment(ProjectCompiler& compiler, const Project* project) {
  ScriptStream* stream = compiler.outputStream;
  if (project == nullptr || project->Head == nullptr || stream == nullptr) {
    return 0;
  }
  const ProjectHead& head = *project->Head;
  const FixedText& rule = compiler.virtualMode == 1
                              ? script_text::kDebugHeadRule
                              : script_text::kHeadRule;
  if (!stream->Write(script_text::kHead, rule, InComment(head.Name),
                     InComment(head.Desp), InComment(head.Author),
                     InComment(head.CreateDate), InComment(head.ModifyDate))) {
    compiler.Report<Msg::kHeadWriteFailed>();
    return 0;
  }
  if (!WriteImportHead(compiler)) {
    compiler.Report<Msg::kImportHeadWriteFailed>();
    return 0;
  }
  return 1;
}

// A trade's node imports keep their own form; a step always imports a
// component entry.
int WriteImport(ProjectCompiler& compiler, const Trade* trade) {
  if (trade == nullptr || compiler.outputStream == nullptr) return 0;
  for (const ImportEntry* e = trade->NodeImports; e != nullptr; e = e->Next) {
    if (!WriteImportLine(compiler, e, e->IsEntry == 1)) {
      compiler.Report<Msg::kImportLineFailed>();
      return 0;
    }
  }
  for (const ImportEntry* e = trade->StepImports; e != nullptr; e = e->Next) {
    if (!WriteImportLine(compiler, e, true)) {
      compiler.Report<Msg::kStepImportLineFailed>();
      return 0;
    }
  }
  return 1;
}

int WriteAllImports(ProjectCompiler& compiler, const Project* project) {
  if (project == nullptr) return 0;
  const MemberList<Segment>* segments = project->Segments;
  if (segments == nullptr) return 1;
  const Segment* segment = segments->First;
  for (uint32_t i = 0; i < segments->Count && segment != nullptr;
       ++i, segment = segment->Next) {
    const MemberList<Trade>* trades = segment->TFDS;
    if (trades == nullptr) continue;
    const Trade* trade = trades->First;
    for (uint32_t j = 0; j < trades->Count && trade != nullptr;
         ++j, trade = trade->Next) {
      if (!WriteImport(compiler, trade)) return 0;
    }
  }
  return 1;
}

int WriteProjectBuiltins(ProjectCompiler& compiler, BuiltinNames* names) {
  if (compiler.project == nullptr || compiler.project->Segments == nullptr) {
    return 0;
  }
  return WriteBuiltins(compiler, names);
}

int WriteStages(ProjectCompiler& compiler, BuiltinNames* names) {
  if (!WriteHeadAndComment(compiler, compiler.project)) {
    compiler.Report<Msg::kWriteHeadFailed>();
    return 0;
  }
  if (!WriteAllImports(compiler, compiler.project)) {
    compiler.Report<Msg::kWriteImportsFailed>();
    return 0;
  }
  if (!WriteGlobalVar(compiler)) {
    compiler.Report<Msg::kWriteGlobalVarFailed>();
    return 0;
  }
  if (!WriteProjectBuiltins(compiler, names)) {
    compiler.Report<Msg::kWriteBuiltinFailed>();
    return 0;
  }
  if (!WriteSegments(compiler, *names)) {
    compiler.Report<Msg::kWriteSegmentsFailed>();
    return 0;
  }
  return 1;
}

}  // namespace

int ProjectCompiler::WriteScript(const char* destinationPath) {
  if (destinationPath == nullptr) return 0;
  BuiltinNames names = {};
  // The pipeline reports an output that cannot be opened.
  if (!OpenScript(destinationPath)) return 0;
  int written = WriteStages(*this, &names);
  // Bytes still buffered reach the disk only here; a script that did not
  // arrive whole must not be reported as written.
  if (!CloseScript()) return 0;
  return written;
}

}  // namespace zemc
