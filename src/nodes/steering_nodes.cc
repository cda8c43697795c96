// Nodes that steer a step or component without calling out: entry, true
// and false exits, inline functions, exception delegation.
#include "nodes/node_writers.h"
#include "nodes/nodes_templates.h"
#include "script/script_templates.h"

namespace zemc {

using namespace nodes_text;

// An entry without a node at Target(1) is no error here: the function is closed with a false
// return and the write still counts as done, where the inline and exception default writers refuse
// such a node.
int WriteEntryNode(const NodeFunction& f) {
  if (!WritePlainOpening(f)) return 0;
  const Node* next = f.Target(1);
  if (next == nullptr) return f.Write(kNodeReturnFalse) ? 1 : 0;
  return f.Write(EntryJumpTemplate(f.context.kind), f.NameOf(next).c_str())
             ? 1
             : 0;
}

int WriteReturnNode(const NodeFunction& f, bool value) {
  if (!WritePlainOpening(f)) return 0;
  return f.Write(value ? kNodeReturnTrue : kNodeReturnFalse) ? 1 : 0;
}

// The logic is checked only after the head: a refused inline node leaves
// its comment and head in the script.
int WriteInlineNode(const NodeFunction& f) {
  if (!WriteGuardedOpening(f)) return 0;
  if (f.node->NoLogic) return FailLogic<Msg::kInlineNoLogic>(f);
  const Node* onTrue = f.Target(1);
  if (onTrue == nullptr) return FailLogic<Msg::kInlineNoLogic1>(f);
  // Method holds the node's whole Target, since the reader does not split it for Type 5.
  if (!WriteHandlerReset(f) ||
      !f.Write(kNodeInlineCall, InlineFunctionName(f.node->Method).c_str())) {
    return 0;
  }
  // The true route must exist, but a missing false route falls back to f.failure, so b names a
  // destination either way.
  const std::string& a = f.NameOf(onTrue);
  const Node* onFalse = f.Target(0);
  const std::string& b = onFalse != nullptr ? f.NameOf(onFalse) : f.failure;
  if (!f.Write(kNodeInlineSwitch, a.c_str(), b.c_str(), a.c_str(), b.c_str(),
               b.c_str())) {
    return 0;
  }
  // An exception in the inline call takes the same route as a false result, b.
  return f.Write(script_text::kExceptBlock, kEmptyText,
                 f.builtins.SetGlobalError, b.c_str())
             ? 1
             : 0;
}

// Both routes are required and checked before the opening is written, so a refusal here adds
// nothing to the script. With Target(1) found but not Target(0), the kExceptNoLogic0 line is the
// one printed.
int WriteExceptionDefaultNode(const NodeFunction& f) {
  if (f.node->NoLogic) return FailLogic<Msg::kExceptNoLogic>(f);
  const Node* next = f.Target(1);
  if (next == nullptr) return FailLogic<Msg::kExceptNoLogic1>(f);
  const Node* handler = f.Target(0);
  if (handler == nullptr) return FailLogic<Msg::kExceptNoLogic0>(f);
  if (!WritePlainOpening(f)) return 0;
  const std::string& handlerName = f.NameOf(handler);
  // The arguments fill the template by position: the handler's name twice, then the node to go on
  // with.
  return f.Write(DelegationTemplate(f.context.kind),
                 f.builtins.SetDefaultExceptNode, handlerName.c_str(),
                 handlerName.c_str(), f.NameOf(next).c_str())
             ? 1
             : 0;
}

}  // namespace zemc
