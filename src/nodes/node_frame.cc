/*
 * Fills the templates that node functions have in common, appending each piece to the script
 * through NodeFunction::Write. The pieces carry no state between them, so the caller's order is
 * the order in the generated function: opening, handler reset, result check, code log, jumps,
 * exception block. Callers chain them with && and stop at the first failed write.
 */
#include "nodes/node_frame.h"

#include "base/timestamp.h"
#include "model/jump_rules.h"
#include "nodes/nodes_templates.h"
#include "script/script_templates.h"

namespace zemc {

using namespace nodes_text;

std::string NodeFunctionName(const NodeEmitterContext& context, uint32_t id) {
  return NodeFunctionName(context.functionPrefix, id);
}

std::string CallName(const Node* node) {
  return ImportedName(node->Module, node->Method);
}

// A Logic value that names no stored node gives null, just like a code without a jump: with 12
// slots, a value of 40 is beyond the table. The code must be below kLogicCodes, as it is not
// checked here.
const Node* NodeFunction::Target(uint32_t code) const {
  return NodeAt(table, node->Logic[code]);
}

const Template<'s'>& EntryJumpTemplate(NodeOwnerKind kind) {
  return kind == NodeOwnerKind::kComponent ? kNodeComponentEntryJump
                                           : kNodeStepEntryJump;
}

const Template<'s', 's', 's', 's'>& DelegationTemplate(NodeOwnerKind kind) {
  return kind == NodeOwnerKind::kComponent ? kNodeComponentDelegation
                                           : kNodeStepDelegation;
}

bool WriteNodeComment(const NodeFunction& f, bool debugForm) {
  char stamp[kTimestampSize] = "";
  FormatTimestamp(stamp);
  const Node* node = f.node;
  const CommentText owner = InComment(TextOf(f.context.ownerName));
  const CommentText desp = InComment(TextOf(node->Desp));
  // Only the plain form has a component template; a component's debug node takes the step comment
  // below, stepId included.
  if (!debugForm && f.context.kind == NodeOwnerKind::kComponent) {
    return f.Write(kNodeComponentComment, owner, node->Id, f.name.c_str(),
                   desp, node->Type, stamp);
  }
  const FixedText& mark = debugForm ? kNodeDebugMark : kEmptyText;
  return f.Write(kNodeStepComment, mark, owner, f.context.stepId, node->Id,
                 f.name.c_str(), desp, node->Type, stamp);
}

bool WritePlainOpening(const NodeFunction& f) {
  return WriteNodeComment(f, false) &&
         f.Write(kNodePlainHead, f.name.c_str(),
                 InString(TextOf(f.node->Desp)));
}

bool WriteGuardedOpening(const NodeFunction& f, bool debugForm) {
  const FixedText& mark = debugForm ? kNodeDebugHeadMark : kEmptyText;
  return WriteNodeComment(f, debugForm) &&
         f.Write(kNodeGuardedHead, f.name.c_str(),
                 InString(TextOf(f.node->Desp)), mark);
}

bool WriteHandlerReset(const NodeFunction& f) {
  // Compares the node itself, not its Type; a table without a handler has null here, which matches
  // no node.
  if (f.node != f.handler) return true;
  return f.Write(kNodeHandlerReset, f.builtins.SetDefaultExceptNode);
}

bool WriteResultListCheck(const NodeFunction& f, uint32_t itemsStated) {
  const char* setError = f.builtins.SetGlobalError;
  return f.Write(kNodeResultListCheck, setError, f.Failure(), setError,
                 itemsStated, f.Failure());
}

bool WriteDiagnosticsLine(const NodeFunction& f) {
  return f.Write(kNodeDiagnostics, f.builtins.SetGlobalError);
}

bool WriteResultCodeLog(const NodeFunction& f) {
  return f.Write(kNodeResultCodeLog);
}

// Bit n of the mask stands for result code n, so 0x3 considers codes 0 and 1 only. Codes whose
// target is missing are skipped without setting anyJump, which keeps the first written branch an
// if: with targets at 2 and 5 alone, 2 gets the if and 5 the elif.
bool WriteJumpChain(const NodeFunction& f) {
  bool anyJump = false;
  const uint32_t codes = WrittenJumpCodes(*f.node);
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    if ((codes >> code & 1u) == 0) continue;
    const Node* target = f.Target(code);
    if (target == nullptr) continue;
    if (!f.Write(anyJump ? kNodeJumpElif : kNodeJumpIf, code) ||
        !f.Write(kNodeJumpReturn, f.NameOf(target).c_str())) {
      return false;
    }
    anyJump = true;
  }
  // Without a branch there is nothing for the unmatched tail to follow, so the no-logic tail takes
  // its place.
  if (!anyJump) return WriteNoLogicTail(f);
  return f.Write(kNodeUnmatchedTail, f.builtins.SetGlobalError, f.Failure());
}

// The call and debug writers refuse a node whose Logic values are all 0 earlier, so from them this
// is reached when nonzero values lead to no usable target.
bool WriteNoLogicTail(const NodeFunction& f) {
  return f.Write(kNodeNoLogicTail, f.builtins.SetGlobalError, f.Failure());
}

bool WriteExceptionBlock(const NodeFunction& f) {
  return f.Write(script_text::kExceptBlock, script_text::kBlankLine,
                 f.builtins.SetGlobalError, f.Failure());
}

}  // namespace zemc
