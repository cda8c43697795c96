// One writer of node functions for both compilers.
//
// A trade step's nodes and a package component's nodes become the same
// Python functions; they differ only in how functions are named, which node
// is the failure target, how the messages name the owner, the comment above
// each function, and two small template details. NodeEmitterContext holds
// exactly those differences; everything else is written once. The codes of
// the messages come with the ctx's kind.
#ifndef ZEMC_NODES_NODE_EMITTER_H_
#define ZEMC_NODES_NODE_EMITTER_H_

#include <cstdint>
#include <string>

#include "script/writer_context.h"
#include "model/identity.h"
#include "model/project.h"
#include "script/builtin_names.h"

namespace zemc {

enum class NodeOwnerKind { kTradeStep, kComponent };

struct NodeBuiltinRefs {
  const char* SetGlobalError;
  const char* LoggerTraceVar;
  const char* SetDefaultExceptNode;
  const char* GetDefaultExceptNode;
};

// The four names the node functions call.
inline NodeBuiltinRefs NodeBuiltinsOf(const BuiltinNames& names) {
  return {names.SetGlobalError, names.LoggerTraceVar,
          names.SetDefaultExceptNode, names.GetDefaultExceptNode};
}

struct NodeEmitterContext {
  NodeOwnerKind kind;
  NodeBuiltinRefs builtins;
  // A node function's name is this prefix and the node Id
  // (NodeFunctionName).
  std::string functionPrefix;
  // Comment fields: the trade name and step Id, or the component's RefImpl.
  const char* ownerName;
  uint32_t stepId;
  // How messages name the owner, each a whole prefix of the message text
  // (ScriptOwnersOf).
  std::string logicOwner;
  std::string argOwner;
  std::string typeOwner;
};

// The context of a trade step's nodes.
NodeEmitterContext MakeStepNodeContext(const Trade& trade, const Step& step,
                                       const BuiltinNames& builtins);

// Writes the node functions of a table in ascending Id order. 1 or 0; the
// writers print their own lines. A table without an entry node writes
// nothing and returns 0.
int WriteNodes(WriterContext& ctx, const NodeEmitterContext& context,
               const NodeTable* table);

// The failure target expression of a table: the default exception node, or
// the first false exit, or None.
std::string FailureTarget(const NodeEmitterContext& context,
                          const NodeTable* table);

// 0 when the text is an acceptable out-argument target / output key name,
// else the number of the first rule it breaks.
uint32_t CheckOutArgTarget(const char* text);
uint32_t CheckOutArgKey(const char* text);

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_EMITTER_H_
