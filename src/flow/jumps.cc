#include "flow/jumps.h"

namespace zemc {

uint32_t JumpCodesOf(uint32_t type) {
  switch (type) {
    case kListCallNode:
    case kArgCallNode:
      return 0xFF;
    case kEntryNode:
    case kExceptionDefaultNode:
      return 1u << 1;
    case kInlineNode:
    case kComponentCallNode:
      return (1u << 0) | (1u << 1);
    default:
      return 0;
  }
}

bool NamesJump(const Node& node, uint32_t code, const NodeTable& table) {
  return node.Logic[code] != 0 || NodeAt(&table, 0) != nullptr;
}

namespace {

void Reach(const Node* node, std::vector<bool>* seen,
           std::vector<const Node*>* pending) {
  if (node == nullptr || (*seen)[node->Id]) return;
  (*seen)[node->Id] = true;
  pending->push_back(node);
}

}  // namespace

std::vector<bool> ReachableNodes(const NodeTable& table) {
  std::vector<bool> seen(table.SlotCount, false);
  std::vector<const Node*> pending;
  Reach(table.Entry, &seen, &pending);
  if (table.FalseExit != nullptr) Reach(table.FalseExit, &seen, &pending);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node->Type == kExceptionDefaultNode) {
      Reach(NodeAt(&table, node->Logic[0]), &seen, &pending);
    }
    const uint32_t codes = JumpCodesOf(node->Type);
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
  reach(table.Entry);
  while (!pending.empty()) {
    const Step* step = pending.back();
    pending.pop_back();
    if (step->IsFinal) continue;
    reach(StepJumpTarget(step->TrueSlot));
    reach(StepJumpTarget(step->FalseSlot));
  }
  return seen;
}

}  // namespace zemc
