/*
 * Walks the jumps of a node table or a step table from its start with an explicit stack, and
 * returns a flag for each Id it meets.
 */
#include "checks/reachability.h"

namespace zemc {

namespace {

void Reach(const Node* node, std::vector<bool>* seen,
           std::vector<const Node*>* pending) {
  // Marking before pushing queues a node at most once, so a loop of jumps still ends.
  if (node == nullptr || (*seen)[node->Id]) return;
  (*seen)[node->Id] = true;
  pending->push_back(node);
}

}  // namespace

std::vector<bool> ReachableNodes(const NodeTable& table) {
  std::vector<bool> seen(table.SlotCount, false);
  std::vector<const Node*> pending;
  Reach(EntryNode(table), &seen, &pending);
  // Seeded as a second start because failures go there without a jump code that names it.
  Reach(FalseExitNode(table), &seen, &pending);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    const uint32_t codes = LinkCodesOf(*node);
    for (uint32_t code = 0; code < kLogicCodes; ++code) {
      if ((codes >> code & 1u) == 0) continue;
      Reach(NodeAt(&table, node->Logic[code]), &seen, &pending);
    }
  }
  return seen;
}

std::vector<bool> ReachableSteps(const StepTable& table) {
  std::vector<bool> seen(kStepSlots, false);
  std::vector<const Step*> pending;
  auto reach = [&](const Step* step) {
    if (step == nullptr || seen[step->Id]) return;
    seen[step->Id] = true;
    pending.push_back(step);
  };
  reach(FirstStep(table));
  while (!pending.empty()) {
    const Step* step = pending.back();
    pending.pop_back();
    // A final step stays marked as reached, but its True and False slots are not followed.
    if (step->IsFinal) continue;
    reach(StepJumpTarget(step->TrueSlot));
    reach(StepJumpTarget(step->FalseSlot));
  }
  return seen;
}

}  // namespace zemc
