/*
 * Turns a node's type and debug flag into a bit mask of the result codes that are jumps, then
 * follows those masks to find what a flow can reach. Both walks keep a seen array indexed by Id
 * and a stack of pending records. A record is marked as it is pushed, so loops in the flow end and
 * nothing is expanded twice.
 */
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

uint32_t JumpCodesOf(const Node& node) {
  // The reader keeps a debug Result as 0 or 1.
  if (node.IsDebug != 0) return (1u << 0) | (1u << 1);
  return JumpCodesOf(node.Type);
}

bool NamesJump(const Node& node, uint32_t code, const NodeTable& table) {
  // `code` indexes Logic unchecked, so it must be below kLogicCodes.
  return node.Logic[code] != 0 || NodeAt(&table, 0) != nullptr;
}

const Node* EntryNode(const NodeTable& table) {
  return table.Entry != nullptr ? NodeAt(&table, table.Entry->Id) : nullptr;
}

const Node* FalseExitNode(const NodeTable& table) {
  return table.FalseExit != nullptr ? NodeAt(&table, table.FalseExit->Id)
                                    : nullptr;
}

const Step* FirstStep(const StepTable& table) {
  return table.Entry != nullptr ? table.Slots[table.Entry->Id] : nullptr;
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
  Reach(EntryNode(table), &seen, &pending);
  Reach(FalseExitNode(table), &seen, &pending);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    // The mask of this type holds only bit 1, so the handler in Logic[0] is followed here. A debug
    // stub's mask already holds bit 0.
    if (node->Type == kExceptionDefaultNode && node->IsDebug == 0) {
      Reach(NodeAt(&table, node->Logic[0]), &seen, &pending);
    }
    const uint32_t codes = JumpCodesOf(*node);
    for (uint32_t code = 0; code < kLogicCodes; ++code) {
      // A mask of 3 lets codes 0 and 1 through and skips the rest, whatever Logic holds there.
      if ((codes >> code & 1u) == 0) continue;
      Reach(NodeAt(&table, node->Logic[code]), &seen, &pending);
    }
  }
  return seen;
}

std::vector<bool> ReachableSteps(const StepTable& table) {
  // Sized by the fixed slot count, so a step Id must stay below kStepSlots.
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
    if (step->IsFinal) continue;
    reach(StepJumpTarget(step->TrueSlot));
    reach(StepJumpTarget(step->FalseSlot));
  }
  return seen;
}

}  // namespace zemc
