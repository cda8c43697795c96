// One writer of node functions for both compilers.
//
// A trade step's nodes and a package component's nodes become the same
// Python functions; they differ only in how functions are named, which node
// is the failure target, the texts and codes of the messages, the comment
// above each function, and two small template details. NodeEmitterContext
// holds exactly those differences; everything else is written once.
#ifndef ZEMC_NODES_NODE_EMITTER_H_
#define ZEMC_NODES_NODE_EMITTER_H_

#include <cstdint>
#include <string>

#include "compiler/compiler_base.h"
#include "compiler/model.h"
#include "script/builtin_names.h"

namespace zemc {

// Message codes of the node writers; 0 means the check is not made.
struct NodeMessageCodes {
  uint32_t inlineNoLogic;        // Type 5: 4277 / 2487
  uint32_t inlineNoLogic1;       // 4283 / 2493
  uint32_t exceptNoLogic;        // Type 6: 4400 / 2610
  uint32_t exceptNoLogic1;       // 4406 / 2616
  uint32_t exceptNoLogic0;       // 4412 / 2622
  uint32_t argCallNoLogic;       // Type 11: 4672 / 2790
  uint32_t argCallNoMethod;      // 4777 / none
  uint32_t argCallOutArgNull;    // 4901 / 3011
  uint32_t argCallOutArgFormat;  // 4913 / 3023
  uint32_t listCallNoLogic;      // Type 1: 5077 / 3279
  uint32_t listCallOutArgNull;   // 5218 / 3419
  uint32_t listCallOutArgKey;    // 5224 / 3425
  uint32_t listCallNoMethod;     // 5260 / none
  uint32_t componentNoLogic;     // Type 7: 5443 / 3637
  uint32_t componentNoMethod;    // 5504 / none
  uint32_t typeIncorrect;        // 6480 / 2285
  uint32_t debugNoLogic;         // debug nodes (trades only): 6327
  uint32_t debugListCall;        // 6339
  uint32_t debugCall;            // 6351
  uint32_t debugTypeIncorrect;   // 6359
  uint32_t debugOutArgNull;      // 6158
  uint32_t debugOutArgFormat;    // 6170
};

enum class NodeOwnerKind { kTradeStep, kComponent };

struct NodeBuiltinRefs {
  const char* SetGlobalError;
  const char* LoggerTraceVar;
  const char* SetDefaultExceptNode;
  const char* GetDefaultExceptNode;
};

// The four names from a project's BuiltinNames or a package's
// PackageBuiltinNames; both records name their fields alike.
template <class Names>
NodeBuiltinRefs NodeBuiltinsOf(const Names& names) {
  return {names.SetGlobalError, names.LoggerTraceVar,
          names.SetDefaultExceptNode, names.GetDefaultExceptNode};
}

struct NodeEmitterContext {
  NodeOwnerKind kind;
  const NodeMessageCodes* codes;
  NodeBuiltinRefs builtins;
  // A node function's name is this prefix and the node Id:
  // "TQ100_STEP1_NODE" or "F1A27F0_CheckAccount_NODE".
  std::string functionPrefix;
  // Comment fields: the trade name and step Id, or the component's RefImpl.
  const char* ownerName;
  uint32_t stepId;
  // How messages name the owner, each a whole prefix of the message text:
  std::string logicOwner;  // "Trade(Q100:desc).Step[1]" / "Component[7]"
  std::string argOwner;    // "Trade(Q100:desc)"         / "Component(7)"
  std::string typeOwner;   // "Trade(Q100:desc)"         / "Component(CheckAccount:desc)"
};

// The codes of a trade step's node writers.
extern const NodeMessageCodes kTradeNodeMessageCodes;

// The context of a trade step's nodes.
NodeEmitterContext MakeStepNodeContext(const Trade& trade, const Step& step,
                                       const BuiltinNames& builtins);

// Writes the node functions of a table in ascending Id order. 1 or 0; the
// writers print their own lines. A table without an entry node writes
// nothing and returns 0.
int WriteNodes(CompilerBase& compiler, const NodeEmitterContext& context,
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
