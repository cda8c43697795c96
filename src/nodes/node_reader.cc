#include "nodes/node_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "read/counted_container.h"
#include "xml/navigation.h"
#include "xml/value_readers.h"

namespace zemc {

namespace {

// The two argument sections differ only in these (their elements are found
// with the node's other children).
struct ArgSection {
  MessageOf<> missing;
  // An entry it cannot take ends the section with this line; a ctx
  // that never prints it keeps a null entry instead.
  MessageOf<> valueFailed;
  MessageOf<> totalIncorrect;
  bool decodeEntities;
};

constexpr ArgSection kInArgs = {Msg::kInArgsMissing, Msg::kInArgValueFailed,
                                Msg::kInArgsTotalIncorrect, true};

constexpr ArgSection kOutArgs = {Msg::kOutArgsMissing, Msg::kOutArgValueFailed,
                                 Msg::kOutArgsTotalIncorrect, false};

// A pooled array holding `had` entries made `grown` long.
template <class T>
bool Grow(BlockPool& pool, T** array, uint32_t had, uint32_t grown) {
  T* larger = pool.NewArray<T>(grown);
  if (larger == nullptr) return false;
  if (had > 0) std::memcpy(larger, *array, had * sizeof(T));
  *array = larger;
  return true;
}

uint32_t GrownCapacity(uint32_t capacity, uint32_t needed, uint32_t limit) {
  return std::max(needed, std::min(limit, capacity * 2));
}

// Makes a pooled array of pointers hold at least `needed` entries (never
// more than `limit`), growing geometrically. The old array stays in the
// pool; only the table's reference moves.
template <class T>
bool Reserve(BlockPool& pool, T*** array, uint32_t* capacity, uint32_t needed,
             uint32_t limit) {
  if (needed <= *capacity) return true;
  const uint32_t grown = GrownCapacity(*capacity, needed, limit);
  if (!Grow(pool, array, *capacity, grown)) return false;
  *capacity = grown;
  return true;
}

// A text that starts with '#' holds hexadecimal digits for its bytes; any
// other text is taken as it is. Null, after printing, when it cannot be
// decoded.
template <Msg kOdd, Msg kAllocFailed>
char* DecodeMarkedText(ReaderContext& ctx, char* text, uint32_t nodeId) {
  if (text[0] != '#') return text;
  const char* digits = text + 1;
  uint32_t length = static_cast<uint32_t>(std::strlen(digits));
  if (length % 2 != 0) {
    ctx.diag.Report<kOdd>(nodeId);
    return nullptr;
  }
  auto* decoded = static_cast<char*>(ctx.pool.Allocate(length + 32));
  if (decoded == nullptr) {
    ctx.diag.Report<kAllocFailed>(nodeId);
    return nullptr;
  }
  return DecodeHexText(digits, decoded);
}

// The debug code texts, and their places when kept, grow together.
bool ReserveDebugCodes(BlockPool& pool, Node* node, uint32_t* capacity,
                       uint32_t needed, bool places) {
  if (needed <= *capacity) return true;
  const uint32_t grown = GrownCapacity(*capacity, needed, kMaxDebugCodes);
  if (!Grow(pool, &node->DebugCodes, *capacity, grown) ||
      (places && !Grow(pool, &node->UserCodeOffsets, *capacity, grown))) {
    return false;
  }
  *capacity = grown;
  return true;
}

// The Code texts of a debug section. Only 64 fit the writers, so the rest
// are dropped and the count says what was kept.
bool ReadDebugCodes(ReaderContext& ctx, Node* node,
                    const XmlElement* codesElement, uint32_t total) {
  uint32_t capacity = 0;
  uint32_t kept = 0;
  XmlElement element = EmptyElement();
  while (kept < kMaxDebugCodes &&
         NextChild(codesElement, &element, "Code") == 0) {
    ElementScope scope = ctx.Scope(&element);
    char* text = ctx.CopyElementText(&element);
    if (text == nullptr) {
      ctx.diag.Report<Msg::kDebugCodeCopyFailed>(node->Id);
      return false;
    }
    text = DecodeMarkedText<Msg::kDebugCodeOdd, Msg::kDebugCodeAlloc>(
        ctx, text, node->Id);
    if (text == nullptr) return false;
    // Total is only a first guess at the size: the Code elements decide.
    uint32_t needed =
        kept == 0 ? std::min(std::max(total, 1u), kMaxDebugCodes) : kept + 1;
    const bool places = ctx.KeepsUserCodePlaces();
    if (!ReserveDebugCodes(ctx.pool, node, &capacity, needed, places)) {
      ctx.diag.Report<Msg::kArgListAlloc>();
      return false;
    }
    if (places) node->UserCodeOffsets[kept] = ctx.diag.currentElement;
    node->DebugCodes[kept++] = text;
  }
  node->DebugCodeCount = kept;
  return true;
}

// The canned result of a debug node, which stands in for its call.
bool ReadDebugSection(ReaderContext& ctx, Node* node,
                      const XmlElement* nodeElement) {
  XmlElement debug = EmptyElement();
  if (FindFirstChild(nodeElement, &debug, "Debug") != 0) {
    ctx.diag.Report<Msg::kDebugMissing>();
    return false;
  }
  ElementScope scope = ctx.Scope(&debug);
  node->DebugResult = ctx.ReadChildInteger(&debug, "Result") > 0 ? 1 : 0;
  char* text = ctx.ReadChildText(&debug, "Return");
  if (text == nullptr) {
    ctx.diag.Report<Msg::kDebugReturnMissing>(node->Id);
    return false;
  }
  node->DebugReturn =
      DecodeMarkedText<Msg::kDebugReturnOdd, Msg::kDebugReturnAlloc>(
          ctx, text, node->Id);
  if (node->DebugReturn == nullptr) return false;
  XmlElement codesElement = EmptyElement();
  if (FindFirstChild(&debug, &codesElement, "Codes") != 0) {
    ctx.diag.Report<Msg::kDebugCodesMissing>();
    return false;
  }
  uint32_t total =
      static_cast<uint32_t>(ctx.ReadChildInteger(&codesElement, "Total"));
  node->DebugCodeCount = 0;
  if (total == 0) return true;
  return ReadDebugCodes(ctx, node, &codesElement, total);
}

// Takes the section's Arg texts, at most 32 and no more than its Total, and
// fails unless exactly Total were taken. `element` is the section's
// element, null when the node has none.
// `offsets`, when given, gets where each Arg stands.
bool ReadArgSection(ReaderContext& ctx, const ArgSection& section,
                    const XmlElement* element, uint32_t* count, char*** args,
                    uint32_t** offsets = nullptr) {
  if (element == nullptr) {
    ctx.diag.Report(section.missing);
    return false;
  }
  ElementScope scope = ctx.Scope(element);
  uint32_t total =
      static_cast<uint32_t>(ctx.ReadChildInteger(element, "Total"));
  *count = 0;
  if (total == 0) return true;
  uint32_t wanted = std::min(total, kMaxArgs);
  char** list = ctx.pool.NewArray<char*>(wanted);
  uint32_t* places =
      offsets != nullptr ? ctx.pool.NewArray<uint32_t>(wanted) : nullptr;
  if (list == nullptr || (offsets != nullptr && places == nullptr)) {
    ctx.diag.Report<Msg::kArgListAlloc>();
    return false;
  }
  const bool keepNull = !ctx.diag.Makes(section.valueFailed.id());
  uint32_t taken = 0;
  XmlElement arg = EmptyElement();
  while (taken < wanted && NextChild(element, &arg, "Arg") == 0) {
    ElementScope argScope = ctx.Scope(&arg);
    char* text = ctx.CopyElementText(&arg);
    // A caller may keep an entry it cannot take as null, but not one that
    // memory refused: that ends the section as any other lost value does.
    if (text == nullptr && (!keepNull || ctx.MemoryRefused())) {
      if (!keepNull) ctx.diag.Report(section.valueFailed);
      break;
    }
    if (text != nullptr && section.decodeEntities) DecodeEntities(text);
    if (places != nullptr) places[taken] = ctx.diag.currentElement;
    list[taken++] = text;
  }
  if (taken != total) {
    ctx.diag.Report(section.totalIncorrect);
    return false;
  }
  *count = total;
  *args = list;
  if (offsets != nullptr) *offsets = places;
  return true;
}

// `logic` is the node's Logic element, null when it has none.
bool ReadLogic(ReaderContext& ctx, Node* node, const XmlElement* logic) {
  node->NoLogic = 1;
  if (logic == nullptr) {
    ctx.diag.Report<Msg::kLogicMissing>();
    return false;
  }
  static constexpr ChildName kNames[kLogicCodes] = {
      "RET0", "RET1", "RET2", "RET3", "RET4", "RET5", "RET6", "RET7"};
  int32_t values[kLogicCodes];
  ReadChildIntegers(logic, kNames, kLogicCodes, values);
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    node->Logic[code] = static_cast<uint32_t>(values[code]);
    if (node->Logic[code] != 0) node->NoLogic = 0;
  }
  return true;
}

bool IsFlowType(uint32_t type) { return type >= 2 && type <= 6; }

bool IsCallType(uint32_t type) { return type == 1 || type == 7 || type == 11; }

// Whether a split Target gives the names the script makes of it: the
// module stands alone in "from %s import", the method stands alone there
// and in a bare call, except that a component entry (Type 7) only ever
// appears inside the entry's name and the imported name (both of
// model/identity.h). An empty method is left to
// the writers that refuse it, when they do.
bool TargetFormsNames(ReaderContext& ctx, const Node* node,
                      ScriptFlavour flavour) {
  const char* method = node->Method;
  if (node->Module == nullptr) {
    return !IsCallType(node->Type) || method[0] == '\0' ||
           IsPythonName(method, flavour);
  }
  if (!IsPythonName(node->Module, flavour)) return false;
  if (method[0] == '\0') {
    return ctx.diag.Makes(Msg::kListCallNoMethod) && IsCallType(node->Type);
  }
  return node->Type == 7 ? IsPythonNamePart(method)
                         : IsPythonName(method, flavour);
}

bool RefuseTarget(ReaderContext& ctx, const Node* node, bool* nameRefused) {
  const bool split = node->Module != nullptr;
  ctx.diag.Report<Msg::kNodeTargetNotPython>(
      node->Id, split ? node->Module : "", split ? "." : "", node->Method);
  *nameRefused = true;
  return false;
}

// What the node calls. Debug nodes call nothing; an inline node (Type 5)
// keeps its whole Target, the name of the inline function; the other flow
// nodes keep none; every other node splits its Target and registers the
// import. A Target that cannot form its names sets *nameRefused.
bool ReadTarget(ReaderContext& ctx, const NodeOwner& owner, Node* node,
                char* target, bool* nameRefused) {
  if (node->IsDebug == 1) return true;
  if (node->Type == 5) {
    node->Method = target;
    if (!IsPythonNamePart(target)) {
      return RefuseTarget(ctx, node, nameRefused);
    }
  }
  if (IsFlowType(node->Type)) return true;
  node->HasTarget = 1;
  SplitReference(target, &node->Module, &node->Method);
  if (!TargetFormsNames(ctx, node, ctx.flavour)) {
    return RefuseTarget(ctx, node, nameRefused);
  }
  if (node->Module == nullptr || node->Method == nullptr) return true;
  if (!RegisterImport<Msg::kNodeImportAlloc>(ctx, owner.imports,
                                             node->Type == 7 ? 1 : 0,
                                             node->Module, node->Method)) {
    if (ctx.diag.kind() == CompilerKind::kPackage) {
      ctx.diag.Report<Msg::kComponentNodeImportFailed>(owner.id, node->Id);
    } else {
      ctx.diag.Report<Msg::kStepNodeImportFailed>(owner.id, node->Id);
    }
    return false;
  }
  return true;
}

// The children of a node that are read, found together in one walk: a
// node is mostly these. IsDebug only counts in virtual mode; a node
// without one would make the walk go on to the node's end.
enum NodeChild {
  kChildId, kChildDesp, kChildTarget, kChildType, kChildLevel, kChildStyle,
  kChildInArgs, kChildOutArgs, kChildLogic, kChildIsDebug, kNodeChildren
};
constexpr ChildName kNodeChildNames[kNodeChildren] = {
    "Id",    "Desp",    "Target", "Type",  "Level",
    "Style", "InArgs", "OutArgs", "Logic", "IsDebug"};

ChildValues FindNodeChildren(const NodeOwner& owner,
                             const XmlElement* element) {
  return ChildValues(element, kNodeChildNames,
                     owner.virtualMode ? kChildIsDebug + 1 : kChildIsDebug);
}

// Id, Desp, Target and the small values, up to the debug section.
bool ReadNodeValues(ReaderContext& ctx, const NodeOwner& owner,
                    Node* node, const ChildValues& values, char** target) {
  node->Id = static_cast<uint32_t>(values.Integer(kChildId));
  if (node->Id >= kNodeIdLimit) {
    ctx.diag.Report<Msg::kNodeIdOutOfRange>(node->Id, kNodeIdLimit);
    return false;
  }
  node->Desp = ctx.ReadChildText(values, kChildDesp);
  if (node->Desp == nullptr) {
    ctx.diag.Report<Msg::kNodeDespMissing>(node->Id);
    return false;
  }
  // The designer prefixes descriptions with a label and an at sign. A byte
  // 0x40 may also be the second half of a GBK character, which is no at
  // sign and must not cut the text.
  const char* at = FindGbkCharacter(node->Desp, '@');
  if (at != nullptr) node->Desp += at - node->Desp + 1;
  *target = ctx.ReadChildText(values, kChildTarget);
  if (*target == nullptr) {
    ctx.diag.Report<Msg::kNodeTargetMissing>(node->Id);
    return false;
  }
  node->Type = static_cast<uint32_t>(values.Integer(kChildType));
  node->Level = values.Integer(kChildLevel);
  node->Style = values.Integer(kChildStyle);
  if (owner.virtualMode) {
    node->IsDebug = values.Integer(kChildIsDebug) > 0 ? 1 : 0;
  }
  return true;
}

// The three sections every node has, each reported with the node's Id.
bool ReadNodeSections(ReaderContext& ctx, Node* node,
                      const ChildValues& values) {
  if (!ReadArgSection(ctx, kInArgs, values.Element(kChildInArgs),
                      &node->InArgCount, &node->InArgs,
                      ctx.KeepsUserCodePlaces() && node->IsDebug == 0
                          ? &node->UserCodeOffsets
                          : nullptr)) {
    ctx.diag.Report<Msg::kNodeInArgsFailed>(node->Id);
    return false;
  }
  if (!ReadArgSection(ctx, kOutArgs, values.Element(kChildOutArgs),
                      &node->OutArgCount, &node->OutArgs)) {
    ctx.diag.Report<Msg::kNodeOutArgsFailed>(node->Id);
    return false;
  }
  if (!ReadLogic(ctx, node, values.Element(kChildLogic))) {
    ctx.diag.Report<Msg::kNodeLogicFailed>(node->Id);
    return false;
  }
  return true;
}

// Entry and exception default are unique per table; the first false exit
// in document order is the fallback.
bool ClaimRole(ReaderContext& ctx, NodeTable* table, Node* node) {
  if (node->Type == 2) {
    if (table->Entry != nullptr) {
      ctx.diag.Report<Msg::kMultiEntry>();
      return false;
    }
    table->Entry = node;
  } else if (node->Type == 4) {
    if (table->FalseExit == nullptr) table->FalseExit = node;
  } else if (node->Type == 6) {
    if (table->ExceptionDefault != nullptr) {
      ctx.diag.Report<Msg::kMultiException>();
      return false;
    }
    table->ExceptionDefault = node;
  }
  return true;
}

// One node, stored in the slot of its Id only once it is complete; a later
// node with the same Id takes the slot. *nameRefused tells a Target that
// cannot form its Python names from the other failures.
bool ReadNode(ReaderContext& ctx, const NodeOwner& owner,
              NodeTable* table, const XmlElement* element, bool* nameRefused) {
  ElementScope scope = ctx.Scope(element);
  auto* node = NewRecord<Node, Msg::kNodeAlloc>(ctx);
  if (node == nullptr) return false;
  node->Offset = ctx.diag.currentElement;
  node->End = ctx.diag.currentElementEnd;
  char* target = nullptr;
  const ChildValues values = FindNodeChildren(owner, element);
  if (!ReadNodeValues(ctx, owner, node, values, &target)) return false;
  if (node->IsDebug == 1 && !ReadDebugSection(ctx, node, element)) {
    ctx.diag.Report<Msg::kNodeDebugFailed>(node->Id);
    return false;
  }
  if (!ReadTarget(ctx, owner, node, target, nameRefused) ||
      !ReadNodeSections(ctx, node, values)) {
    return false;
  }
  // Grow the slots before the node claims a role, so that a failure here
  // leaves no half-stored node behind.
  if (!Reserve(ctx.pool, &table->Slots, &table->SlotCount, node->Id + 1,
               kNodeSlots)) {
    ctx.diag.Report<Msg::kNodeSlotsAlloc>();
    return false;
  }
  if (!ClaimRole(ctx, table, node)) return false;
  node->Present = 1;
  node->Replaced = table->Slots[node->Id];
  table->Slots[node->Id] = node;
  return true;
}

}  // namespace

int ReadNodeList(ReaderContext& ctx, const NodeOwner& owner,
                 const XmlElement* implementation, NodeTable** table) {
  XmlElement nodes = EmptyElement();
  if (FindFirstChild(implementation, &nodes, "Nodes") != 0) {
    ctx.diag.Report<Msg::kNodesMissing>();
    return 0;
  }
  auto* built = NewRecord<NodeTable, Msg::kNodeTableAlloc>(ctx);
  if (built == nullptr) return 0;
  built->Ready = 1;
  built->NodeTotal =
      static_cast<uint32_t>(ctx.ReadChildInteger(&nodes, "NodeTotal"));
  // A failed node ends the list, not the step: the nodes before it stay.
  // A node lost to memory is no document fault, and fails the list; so does
  // a Target the script could only turn into Python it cannot load.
  XmlElement element = EmptyElement();
  while (NextChild(&nodes, &element, "Node") == 0) {
    bool nameRefused = false;
    if (!ReadNode(ctx, owner, built, &element, &nameRefused)) {
      ctx.diag.Report<Msg::kNodeFailed>();
      if (ctx.MemoryRefused() || nameRefused) return 0;
      ctx.diag.FailureTolerated();
      break;
    }
    ++built->Count;
  }
  *table = built;
  return 1;
}

void AddImportEntry(ReaderContext& ctx, ImportEntry** list,
                    ImportEntry* entry, uint32_t isEntry, char* module,
                    char* method) {
  entry->IsEntry = isEntry;
  entry->Module = module;
  entry->Method = method;
  entry->Next = *list;
  *list = entry;
  ctx.AddImport(list, entry);
}

}  // namespace zemc
