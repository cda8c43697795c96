// Which result codes of a node are jumps, and which records a flow starts
// from. The node writers, the flow checks and the diagrams all read the
// model through these, so what is checked and drawn is what is written.
#ifndef ZEMC_MODEL_JUMP_RULES_H_
#define ZEMC_MODEL_JUMP_RULES_H_

#include <cstdint>

#include "model/project.h"

namespace zemc {

// Bit n set when a node of this Type writes RETn as a jump. The exception
// default's RET0 is its handler, not a jump of its own.
uint32_t JumpCodesOf(uint32_t type);

// The codes a node's function writes a jump for: a debug stub of virtual
// mode is written as a call, whatever its Type.
uint32_t WrittenJumpCodes(const Node& node);

// The codes a running node can jump on: a debug stub's canned result is
// only ever 0 or 1.
uint32_t TakenJumpCodes(const Node& node);

// RET0 of an exception default node names the handler its function
// installs for the failures after it.
constexpr uint32_t kHandlerCode = 0;
bool InstallsHandler(const Node& node);

// The codes whose RETn leads somewhere when the node runs: its taken jumps
// and, for an exception default node, its handler.
uint32_t LinkCodesOf(const Node& node);

// True when RETn of this node names a node: a value of 0 is "no jump"
// unless the table holds a node 0, as the writers resolve it.
bool NamesJump(const Node& node, uint32_t code, const NodeTable& table);

// The records the script starts from. The writers name them by Id, so a
// later element of the same Id stands in for the one read first.
const Node* EntryNode(const NodeTable& table);
const Node* FalseExitNode(const NodeTable& table);
const Step* FirstStep(const StepTable& table);

// The handler of the table's Type-6 node as the writers see it: the node
// whose function clears the handler again once it runs. Null when none.
const Node* HandlerNode(const NodeTable* table);

// The step a True or False slot names; null for an empty slot. A step
// whose True and False are both 0 is final and jumps nowhere.
inline const Step* StepJumpTarget(Step* const* slot) {
  return slot != nullptr ? *slot : nullptr;
}

}  // namespace zemc

#endif  // ZEMC_MODEL_JUMP_RULES_H_
