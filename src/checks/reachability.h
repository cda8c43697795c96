// Where a flow can go from its start, by the jump rules of the model.
#ifndef ZEMC_CHECKS_REACHABILITY_H_
#define ZEMC_CHECKS_REACHABILITY_H_

#include <vector>

#include "model/jump_rules.h"
#include "model/project.h"

namespace zemc {

// The nodes a flow can reach from the entry, indexed by node Id (sized to
// the table's slots). The failure target every failing node goes to counts
// as reached; the exception default's handler once its Type-6 node is.
std::vector<bool> ReachableNodes(const NodeTable& table);

// The steps a True/False path reaches from the trade's first step,
// indexed by step Id.
std::vector<bool> ReachableSteps(const StepTable& table);

}  // namespace zemc

#endif  // ZEMC_CHECKS_REACHABILITY_H_
