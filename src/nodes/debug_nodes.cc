// Debug nodes of virtual mode: instead of calling a component they run the
// node's debug code lines and take a canned result, which then goes through
// the same checks, out-values and jumps as a real one.
#include "nodes/node_writers.h"
#include "nodes/nodes_templates.h"

namespace zemc {

using namespace nodes_text;

namespace {

bool WriteDebugCodes(const NodeFunction& f) {
  const Node* node = f.node;
  if (node->DebugCodeCount == 0) return true;
  if (!f.Write(kNodeDebugCodeBanner)) return false;
  for (uint32_t i = 0; i < node->DebugCodeCount; ++i) {
    const char* code = ArgAt(node->DebugCodes, node->DebugCodeCount, i);
    if (!f.Write(kNodeDebugCodeLine, TextOf(code))) return false;
  }
  return true;
}

// With out-arguments but no Return the canned result carries a diagnostic
// instead of values, so the out-arguments stay unassigned.
bool WriteCannedResult(const NodeFunction& f) {
  const Node* node = f.node;
  const char* values = TextOf(node->DebugReturn);
  if (values[0] != '\0') {
    return f.Write(kNodeDebugResult, node->DebugResult, values);
  }
  if (node->OutArgCount > 0) {
    return f.Write(kNodeDebugResultUndefined, node->DebugResult);
  }
  return f.Write(kNodeDebugResultNone, node->DebugResult);
}

bool WriteDebugOpening(const NodeFunction& f) {
  return WriteGuardedOpening(f, true) && WriteHandlerReset(f) &&
         WriteDebugCodes(f) && WriteCannedResult(f);
}

int WriteDebugListCallNode(const NodeFunction& f) {
  return WriteDebugOpening(f) && WriteListCallResult(f, kDebugResultItemsStated)
             ? 1
             : 0;
}

int WriteDebugCallNode(const NodeFunction& f) {
  return WriteDebugOpening(f) && WriteArgCallResult(f, true) ? 1 : 0;
}

}  // namespace

int WriteDebugNode(const NodeFunction& f) {
  if (f.node->NoLogic) return FailLogic<Msg::kDebugNoLogic>(f);
  switch (f.node->Type) {
    case kListCallNode:
      if (WriteDebugListCallNode(f)) return 1;
      return FailType<Msg::kDebugListCallFailed>(f);
    case kComponentCallNode:
    case kPlaceholderNode:
    case kArgCallNode:
      if (WriteDebugCallNode(f)) return 1;
      return FailType<Msg::kDebugCallFailed>(f);
    default:
      return FailType<Msg::kDebugTypeIncorrect>(f);
  }
}

}  // namespace zemc
