// Which result codes of a node are jumps, and where a flow goes from each
// node and step. The flow checks and the diagrams read the model through
// these, so both agree with what the node writers emit.
#ifndef ZEMC_FLOW_JUMPS_H_
#define ZEMC_FLOW_JUMPS_H_

#include <cstdint>
#include <vector>

#include "compiler/model.h"

namespace zemc {

// Bit n set when RETn of a node of this type is written as a jump. The
// exception default's RET0 is its handler, not a jump of its own.
uint32_t JumpCodesOf(uint32_t type);
// The same for one node: a debug stub of virtual mode jumps on the codes
// its canned result can hold, whatever its Type.
uint32_t JumpCodesOf(const Node& node);

// True when RETn of this node names a node: a value of 0 is "no jump"
// unless the table holds a node 0, as the writers resolve it.
bool NamesJump(const Node& node, uint32_t code, const NodeTable& table);

// The records the script starts from. The writers name them by Id, so a
// later element of the same Id stands in for the one read first.
const Node* EntryNode(const NodeTable& table);
const Node* FalseExitNode(const NodeTable& table);
const Step* FirstStep(const StepTable& table);

// The nodes a flow can reach from the entry, indexed by node Id (sized to
// the table's slots). The failure target every failing node goes to counts
// as reached; the exception default's handler once its Type-6 node is.
std::vector<bool> ReachableNodes(const NodeTable& table);

// The step a True or False slot names; null for an empty slot. A step
// whose True and False are both 0 is final and jumps nowhere.
inline const Step* StepJumpTarget(Step* const* slot) {
  return slot != nullptr ? *slot : nullptr;
}

// The steps a True/False path reaches from the trade's first step,
// indexed by step Id.
std::vector<bool> ReachableSteps(const StepTable& table);

}  // namespace zemc

#endif  // ZEMC_FLOW_JUMPS_H_
