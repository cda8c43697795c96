// Segments, inline functions, step functions and trade entry functions.
#include "trade/trade_writer.h"

#include <string>

#include "base/timestamp.h"
#include "model/jump_rules.h"
#include "nodes/node_emitter.h"
#include "nodes/nodes_templates.h"
#include "script/script_templates.h"
#include "trade/trade_templates.h"

namespace zemc {

namespace {

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// A node step tests what ended its node chain, a referencing step what the
// component returned; otherwise their exits are alike.
struct StepExitTexts {
  const FixedText* finalExit;
  const Template<'s'>* trueJump;
  const FixedText* trueEnd;
};

constexpr StepExitTexts kNodeStepExit = {&nodes_text::kNodeChainExit,
                                         &trade_text::kStepTrueJump,
                                         &trade_text::kStepTrueEnd};
constexpr StepExitTexts kRefStepExit = {&trade_text::kRefStepFinalExit,
                                        &trade_text::kRefStepTrueJump,
                                        &trade_text::kRefStepTrueEnd};

bool WriteStepExit(ScriptStream& stream, const Trade& trade, const Step& step,
                   const StepExitTexts& texts) {
  if (step.IsFinal) return stream.Write(*texts.finalExit);
  const Step* onTrue = StepJumpTarget(step.TrueSlot);
  bool ok = onTrue != nullptr
                ? stream.Write(*texts.trueJump,
                               StepFunctionName(trade, *onTrue).c_str())
                : stream.Write(*texts.trueEnd);
  if (!ok) return false;
  const Step* onFalse = StepJumpTarget(step.FalseSlot);
  return onFalse != nullptr
             ? stream.Write(trade_text::kStepFalseJump,
                            StepFunctionName(trade, *onFalse).c_str())
             : stream.Write(trade_text::kStepFalseEnd);
}

// How the step ends, then the exception block every step closes with.
bool WriteStepTail(ScriptStream& stream, const Trade& trade, const Step& step,
                   const StepExitTexts& texts, const BuiltinNames& builtins) {
  // The exception block closes the try that WriteStepOpening began; a step function without it
  // would not be valid Python. After an exception the step returns None, which also ends the
  // entry's loop.
  return WriteStepExit(stream, trade, step, texts) &&
         stream.Write(script_text::kExceptBlock, kEmptyText,
                      builtins.SetGlobalError, "None");
}

// The comment and the head up to the logger line; both kinds of step
// start alike.
bool WriteStepOpening(ScriptStream& stream, const Trade& trade,
                      const Step& step, const std::string& name) {
  char stamp[kTimestampSize] = {};
  FormatTimestamp(stamp);
  // Desp is written twice, each time wrapped for its place: InComment in the comment block,
  // InString in the quoted logger text.
  return stream.Write(trade_text::kStepComment, InComment(trade.Name),
                      step.Id, name.c_str(), InComment(step.Desp), stamp) &&
         stream.Write(trade_text::kStepHead, name.c_str(), step.Id,
                      InString(step.Desp));
}

}  // namespace

// A null Segments fails without a message, while an empty list succeeds and writes nothing.
int WriteSegments(WriterContext& ctx, const Project& project,
                  const BuiltinNames& builtins) {
  if (project.Segments == nullptr) return 0;
  const MemberList<Segment>& segments = *project.Segments;
  const Segment* segment = segments.First;
  for (uint32_t i = 0; i < segments.Count && segment != nullptr;
       ++i, segment = segment->Next) {
    // The first failure ends the walk. Text already written stays in the stream, so callers must
    // go by the return value. The message reads project.Head, which must not be null here.
    if (!WriteSegment(ctx, *segment, builtins)) {
      ctx.diag.Report<Msg::kSegmentWriteFailed>(project.Head->Desp,
                                                segment->Name);
      return 0;
    }
  }
  return 1;
}

// Null function and trade lists count as empty. A failure adds no message at this level;
// WriteSegments names the segment.
int WriteSegment(WriterContext& ctx, const Segment& segment,
                 const BuiltinNames& builtins) {
  ScriptStream* stream = &ctx.out;
  if (!stream->Write(trade_text::kSegmentBanner, InComment(segment.Name),
                     InComment(segment.Desp))) {
    return 0;
  }
  const MemberList<PyFunction>* functions = segment.PyFunctions;
  if (functions != nullptr && functions->Count != 0) {
    if (!stream->Write(trade_text::kInlineFunctionBanner)) return 0;
    const PyFunction* function = functions->First;
    for (uint32_t i = 0; i < functions->Count && function != nullptr;
         ++i, function = function->Next) {
      if (!WriteInlineFunction(ctx, *function)) return 0;
    }
  }
  const MemberList<Trade>* trades = segment.TFDS;
  if (trades == nullptr) return 1;
  const Trade* trade = trades->First;
  for (uint32_t i = 0; i < trades->Count && trade != nullptr;
       ++i, trade = trade->Next) {
    if (!WriteTrade(ctx, *trade, builtins)) return 0;
  }
  return 1;
}

int WriteInlineFunction(WriterContext& ctx,
                        const PyFunction& function) {
  ScriptStream* stream = &ctx.out;
  ElementScope scope(ctx.diag, function.Offset, function.End);
  char stamp[kTimestampSize] = {};
  FormatTimestamp(stamp);
  const std::string name = InlineFunctionName(function.Name);
  if (!stream->Write(trade_text::kInlineFunctionComment,
                     InComment(name.c_str()), InComment(function.Desp),
                     InComment(function.CreateDate),
                     InComment(function.ModifyDate), stamp)) {
    return 0;
  }
  // The body is the user's code alone, so its lines are the Data's.
  const FunctionLines lines(*stream, name);
  return stream->Write(trade_text::kInlineFunctionBody, function.Data) ? 1
                                                                       : 0;
}

int WriteTrade(WriterContext& ctx, const Trade& trade,
               const BuiltinNames& builtins) {
  if (trade.Steps == nullptr || trade.Steps->Count == 0) return 1;
  ElementScope scope(ctx.diag, trade.Offset, trade.End);
  if (!WriteSteps(ctx, trade, *trade.Steps, builtins)) {
    ctx.diag.Report<Msg::kTradeStepsWriteFailed>(trade.Name, trade.Desp);
    return 0;
  }
  return WriteTradeEntry(ctx, trade, builtins);
}

int WriteSteps(WriterContext& ctx, const Trade& trade,
               const StepTable& steps, const BuiltinNames& builtins) {
  for (const Step* step : steps.Slots) {
    if (step == nullptr) continue;
    ElementScope scope(ctx.diag, step->Offset, step->End);
    // Such a step could only ever run itself again.
    if (step->True == step->Id && step->False == step->Id) {
      ctx.diag.Report<Msg::kStepSelfLoop>(trade.Name, step->Id);
      return 0;
    }
    if (!WriteStep(ctx, trade, *step, builtins)) {
      ctx.diag.Report<Msg::kStepWriteFailed>(step->Id);
      return 0;
    }
  }
  return 1;
}

int WriteStep(WriterContext& ctx, const Trade& trade, const Step& step,
              const BuiltinNames& builtins) {
  // Usage wins when both flags are set. With neither, the step is refused before any of its text
  // is written.
  if (step.Usage) return WriteStepFunction(ctx, trade, step, builtins);
  if (step.Quote) return WriteRefStepFunction(ctx, trade, step, builtins);
  ctx.diag.Report<Msg::kStepNotImplemented>(trade.Name, trade.Desp, step.Id);
  return 0;
}

int WriteStepFunction(WriterContext& ctx, const Trade& trade,
                      const Step& step, const BuiltinNames& builtins) {
  ScriptStream* stream = &ctx.out;
  if (!WriteNodes(ctx, MakeStepNodeContext(trade, step, builtins),
                  step.Nodes) ||
      step.Nodes == nullptr || step.Nodes->Entry == nullptr) {
    ctx.diag.Report<Msg::kStepNodesWriteFailed>(trade.Name, trade.Desp,
                                                step.Id);
    return 0;
  }
  const std::string name = StepFunctionName(trade, step);
  const FunctionLines lines(*stream, name);
  bool written =
      WriteStepOpening(*stream, trade, step, name) &&
      stream->Write(trade_text::kStepTrampoline, builtins.SetDefaultExceptNode,
                    NodeFunctionName(StepNodePrefix(trade, step),
                                     step.Nodes->Entry->Id)
                        .c_str()) &&
      WriteStepTail(*stream, trade, step, kNodeStepExit, builtins);
  return written ? 1 : 0;
}

int WriteRefStepFunction(WriterContext& ctx, const Trade& trade,
                         const Step& step, const BuiltinNames& builtins) {
  ScriptStream* stream = &ctx.out;
  const std::string name = StepFunctionName(trade, step);
  const FunctionLines lines(*stream, name);
  if (!WriteStepOpening(*stream, trade, step, name)) return 0;
  if (IsEmpty(step.RefModule) || IsEmpty(step.RefMethod)) {
    ctx.diag.Report<Msg::kRefStepWithoutTarget>(trade.Name, trade.Desp,
                                                step.Id);
    return 0;
  }
  bool written = stream->Write(
                     trade_text::kRefStepCall,
                     ImportedName(step.RefModule, step.RefMethod).c_str()) &&
                 WriteStepTail(*stream, trade, step, kRefStepExit, builtins);
  return written ? 1 : 0;
}

int WriteTradeEntry(WriterContext& ctx, const Trade& trade,
                    const BuiltinNames& builtins) {
  ScriptStream* stream = &ctx.out;
  const StepTable* steps = trade.Steps;
  if (steps == nullptr || steps->Entry == nullptr) {
    return 0;
  }
  const std::string name = TradeEntryName(trade);
  const FunctionLines lines(*stream, name);
  bool written =
      stream->Write(trade_text::kEntryComment, InComment(trade.Name),
                    InComment(trade.Desp), InComment(trade.CreateDate),
                    InComment(trade.ModifyDate)) &&
      stream->Write(trade_text::kEntryHead, name.c_str(),
                    InString(trade.Name),
                    InString(trade.Desp), builtins.TradeInitialize,
                    builtins.CheckRequest) &&
      stream->Write(trade_text::kEntryLoop,
                    StepFunctionName(trade, *steps->Entry).c_str()) &&
      stream->Write(trade_text::kEntryTail, builtins.CheckResponse,
                    InString(trade.Name));
  return written ? 1 : 0;
}

}  // namespace zemc
