// Placeholder until the node writers land.
#include "trade/node_emitter.h"

namespace zemc {

NodeEmitterContext MakeStepNodeContext(const Trade&, const Step&,
                                       const BuiltinNames&) {
  return NodeEmitterContext();
}

// Returns zero without reading its arguments, writing output or reporting, so a null table gives
// the same result as a filled one.
int WriteNodes(CompilerBase&, const NodeEmitterContext&, const NodeTable*) {
  return 0;
}

std::string FailureTarget(const NodeEmitterContext&, const NodeTable*) {
  return std::string();
}

uint32_t CheckOutArgTarget(const char*) { return 0; }
uint32_t CheckOutArgKey(const char*) { return 0; }

}  // namespace zemc
