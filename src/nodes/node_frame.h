// The frame every node function is built from: its name, comment, heads,
// failure target, result-list check, jump chain and exception block. The
// node writers of every Type assemble these pieces, for trade steps and
// package components alike.
#ifndef ZEMC_NODES_NODE_FRAME_H_
#define ZEMC_NODES_NODE_FRAME_H_

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/node_emitter.h"

namespace zemc {

// Model texts may be null where a copy failed; null is written as empty.
inline const char* TextOf(const char* text) {
  return text != nullptr ? text : "";
}

// Entry i of a pooled argument array, null past its end.
inline const char* ArgAt(char* const* args, uint32_t count, uint32_t i) {
  return args != nullptr && i < count ? args[i] : nullptr;
}

std::string NodeFunctionName(const NodeEmitterContext& context, uint32_t id);

// The name a node calls: "Module_Method", or Method alone without a module.
std::string CallName(const Node* node);

// One node function being written, with what all its pieces take.
struct NodeFunction {
  WriterContext& ctx;
  const NodeEmitterContext& context;
  const NodeTable* table;
  const Node* node;
  const Node* handler;       // the table's handler node, or null
  NodeBuiltinRefs builtins;  // no null texts
  const std::string& name;   // this node's function
  std::string failure;       // the table's failure target
  // The function names of the table's nodes, by Id: a node's is written
  // wherever a jump goes to it.
  const std::vector<std::string>& names;

  template <char... Kinds, class... A>
  bool Write(const Template<Kinds...>& tmpl, const A&... args) const {
    return ctx.out.Write(tmpl, args...);
  }
  const char* Failure() const { return failure.c_str(); }
  // The node that result code `code` jumps to, or null.
  const Node* Target(uint32_t code) const;
  const std::string& NameOf(const Node* target) const {
    return names[target->Id];
  }
};

// Print the writer's line and return 0, so a writer can
// `return Fail...<Msg::k...>(...)`. Logic lines name the node; out-argument
// lines also the argument's index; type lines also the node's Type.
template <Msg M>
int FailLogic(const NodeFunction& f) {
  f.ctx.diag.Report<M>(f.context.logicOwner.c_str(), f.node->Id);
  return 0;
}
template <Msg M>
int FailOutArg(const NodeFunction& f, uint32_t index) {
  f.ctx.diag.Report<M>(f.context.argOwner.c_str(), f.node->Id, index);
  return 0;
}
template <Msg M>
int FailType(const NodeFunction& f) {
  f.ctx.diag.Report<M>(f.context.typeOwner.c_str(), f.node->Id, f.node->Type);
  return 0;
}

// The templates that differ with the owner of the nodes.
const Template<'s'>& EntryJumpTemplate(NodeOwnerKind kind);
const Template<'s', 's', 's', 's'>& DelegationTemplate(NodeOwnerKind kind);

// The number of items the result-list check's message asks for: a debug
// node's canned result carries its values as a fourth.
constexpr uint32_t kResultItemsStated = 3;
constexpr uint32_t kDebugResultItemsStated = 4;

// Each piece returns false when a write fails.
bool WriteNodeComment(const NodeFunction& f, bool debugForm);
bool WritePlainOpening(const NodeFunction& f);  // comment, plain head
// Comment and guarded head, in the debug node's form or the plain one.
bool WriteGuardedOpening(const NodeFunction& f, bool debugForm = false);
bool WriteHandlerReset(const NodeFunction& f);  // only in the handler
bool WriteResultListCheck(const NodeFunction& f, uint32_t itemsStated);
bool WriteDiagnosticsLine(const NodeFunction& f);
bool WriteResultCodeLog(const NodeFunction& f);
// The jumps on the result code and the tail for an unmatched code, or the
// no-logic tail when no code has a jump.
bool WriteJumpChain(const NodeFunction& f);
bool WriteNoLogicTail(const NodeFunction& f);
bool WriteExceptionBlock(const NodeFunction& f);

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_FRAME_H_
