/*
 * Maps a node's Type and debug flag to masks of result codes, bit n for RETn, and resolves a
 * table's start, exit and handler records. The mask functions build on JumpCodesOf, but a debug
 * node bypasses its Type.
 */
#include "model/jump_rules.h"

namespace zemc {

namespace {

// The shift is 32 bits wide, so kLogicCodes must stay below 32.
constexpr uint32_t kEveryCode = (1u << kLogicCodes) - 1;
constexpr uint32_t kFalseAndTrue = (1u << 0) | (1u << 1);

}  // namespace

uint32_t JumpCodesOf(uint32_t type) {
  switch (type) {
    case kListCallNode:
    case kArgCallNode:
      return kEveryCode;
    case kEntryNode:
    case kExceptionDefaultNode:
      return 1u << 1;
    case kInlineNode:
    case kComponentCallNode:
      return kFalseAndTrue;
    default:
      return 0;
  }
}

uint32_t WrittenJumpCodes(const Node& node) {
  return node.IsDebug != 0 ? kEveryCode : JumpCodesOf(node.Type);
}

uint32_t TakenJumpCodes(const Node& node) {
  // The reader keeps a debug Result as 0 or 1.
  return node.IsDebug != 0 ? kFalseAndTrue : JumpCodesOf(node.Type);
}

bool InstallsHandler(const Node& node) {
  return node.Type == kExceptionDefaultNode && node.IsDebug == 0;
}

uint32_t LinkCodesOf(const Node& node) {
  // An exception default node gives 2 | 1 = 3; a debug one gets 3 from its canned results alone.
  return TakenJumpCodes(node) | (InstallsHandler(node) ? 1u << kHandlerCode : 0);
}

bool NamesJump(const Node& node, uint32_t code, const NodeTable& table) {
  // A nonzero value counts without a lookup, so callers must still handle a missing target.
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
  // Slots is indexed directly, so the Id must lie within it.
  return table.Entry != nullptr ? table.Slots[table.Entry->Id] : nullptr;
}

const Node* HandlerNode(const NodeTable* table) {
  if (table == nullptr || table->ExceptionDefault == nullptr) return nullptr;
  return NodeAt(table, table->ExceptionDefault->Logic[kHandlerCode]);
}

}  // namespace zemc
