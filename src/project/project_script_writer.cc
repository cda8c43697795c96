/*
 * Assembles the project script by running its stages in a fixed order over one shared
 * WriterContext, which carries the output stream and the diagnostics. A stage that returns zero
 * stops the run, and the entry point then adds its own message after those the stage reported. The
 * built-ins stage receives the names record that the segments stage takes afterwards, so those two
 * cannot be swapped.
 */
#include "project/project_script_writer.h"

#include "script/script_frame.h"
#include "script/script_templates.h"
#include "trade/trade_writer.h"

namespace zemc {
namespace {

int WriteHeadAndComment(WriterContext& ctx, const Project& project,
                        bool virtualMode) {
  if (project.Head == nullptr) return 0;
  const ProjectHead& head = *project.Head;
  const FixedText& rule =
      virtualMode ? script_text::kDebugHeadRule : script_text::kHeadRule;
  // The result of the head write goes into WriteHeadsAfter untested, so this stage has a single
  // return value for both.
  return WriteHeadsAfter(
      ctx, ctx.out.Write(script_text::kHead, rule, InComment(head.Name),
                         InComment(head.Desp), InComment(head.Author),
                         InComment(head.CreateDate),
                         InComment(head.ModifyDate)));
}

// A trade's node imports keep their own form; a step always imports a
// component entry.
int WriteImport(WriterContext& ctx, const Trade* trade) {
  if (trade == nullptr) return 0;
  return WriteImportList(ctx, trade->NodeImports, false,
                         Msg::kImportLineFailed) &&
                 WriteImportList(ctx, trade->StepImports, true,
                                 Msg::kStepImportLineFailed)
             ? 1
             : 0;
}

int WriteAllImports(WriterContext& ctx, const Project& project) {
  const MemberList<Segment>* segments = project.Segments;
  // A missing segment list passes here as nothing to import; WriteProjectScript rejects it later,
  // once the globals are written.
  if (segments == nullptr) return 1;
  const Segment* segment = segments->First;
  // The walk ends at the count or at a null link, whichever comes first.
  for (uint32_t i = 0; i < segments->Count && segment != nullptr;
       ++i, segment = segment->Next) {
    const MemberList<Trade>* trades = segment->TFDS;
    if (trades == nullptr) continue;
    const Trade* trade = trades->First;
    for (uint32_t j = 0; j < trades->Count && trade != nullptr;
         ++j, trade = trade->Next) {
      if (!WriteImport(ctx, trade)) return 0;
    }
  }
  return 1;
}

}  // namespace

int WriteProjectScript(WriterContext& ctx, const Project& project,
                       bool virtualMode) {
  BuiltinNames names = {};
  if (!WriteHeadAndComment(ctx, project, virtualMode)) {
    ctx.diag.Report<Msg::kWriteHeadFailed>();
    return 0;
  }
  if (!WriteAllImports(ctx, project)) {
    ctx.diag.Report<Msg::kWriteImportsFailed>();
    return 0;
  }
  if (!WriteGlobalVar(ctx)) {
    ctx.diag.Report<Msg::kWriteGlobalVarFailed>();
    return 0;
  }
  // The null test comes first, so a project without segments fails under the built-ins message
  // before any built-in is written.
  if (project.Segments == nullptr || !WriteBuiltins(ctx, &names)) {
    ctx.diag.Report<Msg::kWriteBuiltinFailed>();
    return 0;
  }
  if (!WriteSegments(ctx, project, names)) {
    ctx.diag.Report<Msg::kWriteSegmentsFailed>();
    return 0;
  }
  return 1;
}

}  // namespace zemc
