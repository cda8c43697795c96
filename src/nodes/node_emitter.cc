/*
 * Turns one node table into Python functions, one writer call per stored node. WriteNodes first
 * works out what the nodes share (handler, builtin names, failure target, function names), then
 * binds it to each node in a NodeFunction and lets the debug flag and Type choose the writer. The
 * first writer to return 0 ends the run.
 */
#include "nodes/node_emitter.h"

#include <algorithm>

#include "model/jump_rules.h"
#include "nodes/node_writers.h"

namespace zemc {

NodeEmitterContext MakeStepNodeContext(const Trade& trade, const Step& step,
                                       const BuiltinNames& builtins) {
  ScriptOwnerTexts owners = ScriptOwnersOf(trade, step);
  NodeEmitterContext context;
  context.kind = NodeOwnerKind::kTradeStep;
  context.builtins = NodeBuiltinsOf(builtins);
  context.functionPrefix = StepNodePrefix(trade, step);
  // Borrowed, not copied: the trade's text has to outlive the context.
  context.ownerName = trade.Name;
  context.stepId = step.Id;
  context.logicOwner = std::move(owners.logic);
  context.argOwner = std::move(owners.arg);
  context.typeOwner = std::move(owners.type);
  return context;
}

// The result is a call expression in text form, with the false exit's function name or None as its
// argument. FalseExit is the first Type-4 node read, so among several the document order decides,
// not the lowest Id.
std::string FailureTarget(const NodeEmitterContext& context,
                          const NodeTable* table) {
  std::string target = TextOf(context.builtins.GetDefaultExceptNode);
  target += '(';
  if (table != nullptr && table->FalseExit != nullptr) {
    target += NodeFunctionName(context, table->FalseExit->Id);
  } else {
    target += "None";
  }
  return target + ')';
}

namespace {

// Done once per table, so writers can hand these names to templates without null checks.
NodeBuiltinRefs WithoutNulls(const NodeBuiltinRefs& refs) {
  return {TextOf(refs.SetGlobalError), TextOf(refs.LoggerTraceVar),
          TextOf(refs.SetDefaultExceptNode), TextOf(refs.GetDefaultExceptNode)};
}

// Debug nodes go to the debug writer whatever their Type; a Type-8 node
// outside debug mode gets no function.
int WriteNodeFunction(const NodeFunction& f) {
  if (f.node->IsDebug) return WriteDebugNode(f);
  switch (f.node->Type) {
    case kListCallNode:
      return WriteListCallNode(f);
    case kEntryNode:
      return WriteEntryNode(f);
    case kTrueExitNode:
      return WriteReturnNode(f, true);
    case kFalseExitNode:
      return WriteReturnNode(f, false);
    case kInlineNode:
      return WriteInlineNode(f);
    case kExceptionDefaultNode:
      return WriteExceptionDefaultNode(f);
    case kComponentCallNode:
      return WriteComponentNode(f);
    case kPlaceholderNode:
      // Counts as success, since 0 would stop WriteNodes before the remaining nodes.
      return 1;
    case kArgCallNode:
      return WriteArgCallNode(f);
    default:
      return FailType<Msg::kTypeIncorrect>(f);
  }
}

}  // namespace

int WriteNodes(WriterContext& ctx, const NodeEmitterContext& context,
               const NodeTable* table) {
  if (table == nullptr || !table->Ready || table->Entry == nullptr) return 0;
  const Node* handler = HandlerNode(table);
  const NodeBuiltinRefs builtins = WithoutNulls(context.builtins);
  const std::string failure = FailureTarget(context, table);
  const uint32_t slots = std::min(table->SlotCount, kNodeSlots);
  // Jumps reach only nodes of the table, each stored under its Id.
  std::vector<std::string> names(table->SlotCount);
  // Every name is needed before the first function is written, because a jump may lead to a higher
  // Id that the writing loop has not reached.
  for (uint32_t id = 0; id < table->SlotCount; ++id) {
    if (NodeAt(table, id) != nullptr) names[id] = NodeFunctionName(context, id);
  }
  for (uint32_t id = 0; id < slots; ++id) {
    const Node* node = NodeAt(table, id);
    if (node == nullptr) continue;
    ElementScope scope(ctx.diag, node->Offset, node->End);
    const FunctionLines lines(ctx.out, names[id]);
    // Holds references into names, which must not be resized while a writer runs.
    const NodeFunction function{ctx, context,   table,   node, handler,
                                builtins, names[id], failure, names};
    if (!WriteNodeFunction(function)) return 0;
  }
  return 1;
}

}  // namespace zemc
