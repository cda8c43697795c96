#include "nodes/node_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "compiler/counted_container.h"
#include "xml/navigation.h"
#include "xml/value_readers.h"

namespace zemc {

const NodeReaderCodes kStepNodeCodes = {
    1548,  // nodesMissing
    1556,  // tableAlloc
    1571,  // nodeFailed
    1735,  // nodeAlloc
    1743,  // idRange
    1750,  // desp
    1764,  // target
    1789,  // debug
    1850,  // inArgs
    1856,  // outArgs
    1862,  // logic
    1875,  // multiEntry
    1902,  // multiException
    1939,  // inArgsMissing
    1953,  // argValue
    1966,  // inArgsTotal
    2001,  // outArgsMissing
    1953,  // outArgValue: a trade stops at an output text it cannot take
    2017,  // outArgsTotal
    2052,  // logicMissing
    2177,  // importAlloc
    1563,  // slotsAlloc
    1946,  // argListAlloc
    "ERROR: Register Import [ Regulation.Steps.Step[%u].Node[%u] ] failed\n",
    1768,  // targetName
    true,  // writerRefusesNoMethod
};

namespace {

constexpr char kReturnFailed[] =
    "ERROR: CODE=%u DESP=Read Node[%u].Return failed\n";

// The debug section's own codes; only trade nodes have one.
constexpr uint32_t kDebugMissingCode = 1611;
constexpr uint32_t kReturnMissingCode = 1620;
constexpr uint32_t kReturnOddCode = 1629;
constexpr uint32_t kReturnAllocCode = 1636;
constexpr uint32_t kCodesMissingCode = 1652;
constexpr uint32_t kCodeCopyCode = 1670;
constexpr uint32_t kCodeOddCode = 1680;
constexpr uint32_t kCodeAllocCode = 1687;

// The two argument sections differ only in these.
struct ArgSection {
  const char* name;
  const char* missing;
  uint32_t NodeReaderCodes::*missingCode;
  uint32_t NodeReaderCodes::*valueCode;  // 0 in the codes: keep a null entry
  const char* totalIncorrect;
  uint32_t NodeReaderCodes::*totalCode;
  bool decodeEntities;
};

const ArgSection kInArgs = {
    "InArgs",
    "ERROR: CODE=%u DESP=Read Section [ Node.Inargs ] failed\n",
    &NodeReaderCodes::inArgsMissing,
    &NodeReaderCodes::argValue,
    "ERROR: CODE=%u DESP=Read Section [ Node.Inargs Total error ] failed\n",
    &NodeReaderCodes::inArgsTotal,
    true};

const ArgSection kOutArgs = {
    "OutArgs",
    "ERROR: CODE=%u DESP=Read Section [ Node.OutArgs ] failed\n",
    &NodeReaderCodes::outArgsMissing,
    &NodeReaderCodes::outArgValue,
    "ERROR: CODE=%u DESP=Read Section [ Node.OutArgs Total error ] failed\n",
    &NodeReaderCodes::outArgsTotal,
    false};

// Makes a pooled array of pointers hold at least `needed` entries (never
// more than `limit`), growing geometrically. The old array stays in the
// pool; only the table's reference moves.
template <class T>
bool Reserve(BlockPool& pool, T*** array, uint32_t* capacity, uint32_t needed,
             uint32_t limit) {
  if (needed <= *capacity) return true;
  uint32_t grown = std::max(needed, std::min(limit, *capacity * 2));
  T** larger = pool.NewArray<T*>(grown);
  if (larger == nullptr) return false;
  if (*capacity > 0) std::memcpy(larger, *array, *capacity * sizeof(T*));
  *array = larger;
  *capacity = grown;
  return true;
}

// A text that starts with '#' holds hexadecimal digits for its bytes; any
// other text is taken as it is. Null, after printing, when it cannot be
// decoded.
char* DecodeMarkedText(CompilerBase& compiler, char* text, uint32_t nodeId,
                       uint32_t oddCode, uint32_t allocCode) {
  if (text[0] != '#') return text;
  const char* digits = text + 1;
  uint32_t length = static_cast<uint32_t>(std::strlen(digits));
  if (length % 2 != 0) {
    compiler.Print(kReturnFailed, oddCode, nodeId);
    return nullptr;
  }
  auto* decoded = static_cast<char*>(compiler.pool.Allocate(length + 32));
  if (decoded == nullptr) {
    compiler.Print(kReturnFailed, allocCode, nodeId);
    return nullptr;
  }
  return DecodeHexText(digits, decoded);
}

// The Code texts of a debug section. Only 64 fit the writers, so the rest
// are dropped and the count says what was kept.
bool ReadDebugCodes(CompilerBase& compiler, const NodeReaderCodes& codes,
                    Node* node, const XmlElement* codesElement,
                    uint32_t total) {
  uint32_t capacity = 0;
  uint32_t kept = 0;
  XmlElement element = EmptyElement();
  while (kept < kMaxDebugCodes &&
         NextChild(codesElement, &element, "Code") == 0) {
    char* text = compiler.CopyElementText(&element);
    if (text == nullptr) {
      compiler.Print(
          "ERROR: CODE=%u DESP=Read Node[%u].Debug.Codes.Code failed\n",
          kCodeCopyCode, node->Id);
      return false;
    }
    text = DecodeMarkedText(compiler, text, node->Id, kCodeOddCode,
                            kCodeAllocCode);
    if (text == nullptr) return false;
    // Total is only a first guess at the size: the Code elements decide.
    uint32_t needed =
        kept == 0 ? std::min(std::max(total, 1u), kMaxDebugCodes) : kept + 1;
    if (!Reserve(compiler.pool, &node->DebugCodes, &capacity, needed,
                 kMaxDebugCodes)) {
      compiler.Print(kAllocateFailure, codes.argListAlloc);
      return false;
    }
    node->DebugCodes[kept++] = text;
  }
  node->DebugCodeCount = kept;
  return true;
}

// The canned result of a debug node, which stands in for its call.
bool ReadDebugSection(CompilerBase& compiler, const NodeReaderCodes& codes,
                      Node* node, const XmlElement* nodeElement) {
  XmlElement debug = EmptyElement();
  if (FindFirstChild(nodeElement, &debug, "Debug") != 0) {
    compiler.Print("ERROR: CODE=%u DESP=Read Section [ Node.Debug ] failed\n",
                   kDebugMissingCode);
    return false;
  }
  node->DebugResult = compiler.ReadChildInteger(&debug, "Result") > 0 ? 1 : 0;
  char* text = compiler.ReadChildText(&debug, "Return");
  if (text == nullptr) {
    compiler.Print(kReturnFailed, kReturnMissingCode, node->Id);
    return false;
  }
  node->DebugReturn = DecodeMarkedText(compiler, text, node->Id, kReturnOddCode,
                                       kReturnAllocCode);
  if (node->DebugReturn == nullptr) return false;
  XmlElement codesElement = EmptyElement();
  if (FindFirstChild(&debug, &codesElement, "Codes") != 0) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read Section [ Node.Debug.Codes ] failed\n",
        kCodesMissingCode);
    return false;
  }
  uint32_t total =
      static_cast<uint32_t>(compiler.ReadChildInteger(&codesElement, "Total"));
  node->DebugCodeCount = 0;
  if (total == 0) return true;
  return ReadDebugCodes(compiler, codes, node, &codesElement, total);
}

// Takes the section's Arg texts, at most 32 and no more than its Total, and
// fails unless exactly Total were taken.
bool ReadArgSection(CompilerBase& compiler, const NodeReaderCodes& codes,
                    const ArgSection& section, const XmlElement* nodeElement,
                    uint32_t* count, char*** args) {
  XmlElement element = EmptyElement();
  if (FindFirstChild(nodeElement, &element, section.name) != 0) {
    compiler.Print(section.missing, codes.*section.missingCode);
    return false;
  }
  uint32_t total =
      static_cast<uint32_t>(compiler.ReadChildInteger(&element, "Total"));
  *count = 0;
  if (total == 0) return true;
  uint32_t wanted = std::min(total, kMaxArgs);
  char** list = compiler.pool.NewArray<char*>(wanted);
  if (list == nullptr) {
    compiler.Print(kAllocateFailure, codes.argListAlloc);
    return false;
  }
  uint32_t valueCode = codes.*section.valueCode;
  uint32_t taken = 0;
  XmlElement arg = EmptyElement();
  while (taken < wanted && NextChild(&element, &arg, "Arg") == 0) {
    char* text = compiler.CopyElementText(&arg);
    // A caller may keep an entry it cannot take as null, but not one that
    // memory refused: that ends the section as any other lost value does.
    if (text == nullptr && (valueCode != 0 || compiler.MemoryRefused())) {
      if (valueCode != 0) {
        compiler.Print("ERROR: CODE=%u DESP=Get Arg Value failure\n",
                       valueCode);
      }
      break;
    }
    if (text != nullptr && section.decodeEntities) DecodeEntities(text);
    list[taken++] = text;
  }
  if (taken != total) {
    compiler.Print(section.totalIncorrect, codes.*section.totalCode);
    return false;
  }
  *count = total;
  *args = list;
  return true;
}

bool ReadLogic(CompilerBase& compiler, const NodeReaderCodes& codes, Node* node,
               const XmlElement* nodeElement) {
  node->NoLogic = 1;
  XmlElement logic = EmptyElement();
  if (FindFirstChild(nodeElement, &logic, "Logic") != 0) {
    compiler.Print("ERROR: CODE=%u DESP=Read Section [ Node.Logic ] failed\n",
                   codes.logicMissing);
    return false;
  }
  char name[] = "RET0";
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    name[3] = static_cast<char>('0' + code);
    node->Logic[code] =
        static_cast<uint32_t>(compiler.ReadChildInteger(&logic, name));
    if (node->Logic[code] != 0) node->NoLogic = 0;
  }
  return true;
}

bool IsFlowType(uint32_t type) { return type >= 2 && type <= 6; }

bool IsCallType(uint32_t type) { return type == 1 || type == 7 || type == 11; }

// Whether a split Target gives the names the script makes of it: the
// module stands alone in "from %s import", the method stands alone there
// and in a bare call, except that a component entry (Type 7) only ever
// appears inside "COMP_%s_ENTRY" and "%s_%s". An empty method is left to
// the writers that refuse it.
bool TargetFormsNames(const NodeReaderCodes& codes, const Node* node,
                      ScriptFlavour flavour) {
  const char* method = node->Method;
  if (node->Module == nullptr) {
    return !IsCallType(node->Type) || method[0] == '\0' ||
           IsPythonName(method, flavour);
  }
  if (!IsPythonName(node->Module, flavour)) return false;
  if (method[0] == '\0') {
    return codes.writerRefusesNoMethod && IsCallType(node->Type);
  }
  return node->Type == 7 ? IsPythonNamePart(method)
                         : IsPythonName(method, flavour);
}

bool RefuseTarget(CompilerBase& compiler, const NodeReaderCodes& codes,
                  const Node* node, bool* nameRefused) {
  const bool split = node->Module != nullptr;
  compiler.Print(
      "ERROR: CODE=%u DESP=Node[%u].Target(%s%s%s) cannot form a Python "
      "name\n",
      codes.targetName, node->Id, split ? node->Module : "", split ? "." : "",
      node->Method);
  *nameRefused = true;
  return false;
}

// What the node calls. Debug nodes call nothing; an inline node (Type 5)
// keeps its whole Target, the name of the inline function; the other flow
// nodes keep none; every other node splits its Target and registers the
// import. A Target that cannot form its names sets *nameRefused.
bool ReadTarget(CompilerBase& compiler, const NodeReaderCodes& codes,
                const NodeOwner& owner, Node* node, char* target,
                bool* nameRefused) {
  if (node->IsDebug == 1) return true;
  if (node->Type == 5) {
    node->Method = target;
    if (!IsPythonNamePart(target)) {
      return RefuseTarget(compiler, codes, node, nameRefused);
    }
  }
  if (IsFlowType(node->Type)) return true;
  node->HasTarget = 1;
  SplitReference(target, &node->Module, &node->Method);
  if (!TargetFormsNames(codes, node, compiler.scriptFlavour())) {
    return RefuseTarget(compiler, codes, node, nameRefused);
  }
  if (node->Module == nullptr || node->Method == nullptr) return true;
  if (!RegisterImport(compiler, owner.imports, node->Type == 7 ? 1 : 0,
                      node->Module, node->Method, codes.importAlloc)) {
    compiler.Print(codes.importFailed, owner.id, node->Id);
    return false;
  }
  return true;
}

// Id, Desp, Target and the small values, up to the debug section.
bool ReadNodeValues(CompilerBase& compiler, const NodeReaderCodes& codes,
                    const NodeOwner& owner, Node* node,
                    const XmlElement* element, char** target) {
  node->Id = static_cast<uint32_t>(compiler.ReadChildInteger(element, "Id"));
  if (node->Id >= kNodeIdLimit) {
    compiler.Print("ERROR: CODE=%u DESP=Node Id(%u) out of Range(1~%u)\n",
                   codes.idRange, node->Id, kNodeIdLimit);
    return false;
  }
  node->Desp = compiler.ReadChildText(element, "Desp");
  if (node->Desp == nullptr) {
    compiler.Print("ERROR: CODE=%u DESP=Read Node[%u].Desp failed\n",
                   codes.desp, node->Id);
    return false;
  }
  // The designer prefixes descriptions with a label and an at sign. A byte
  // 0x40 may also be the second half of a GBK character, which is no at
  // sign and must not cut the text.
  const char* at = FindGbkCharacter(node->Desp, '@');
  if (at != nullptr) node->Desp += at - node->Desp + 1;
  *target = compiler.ReadChildText(element, "Target");
  if (*target == nullptr) {
    compiler.Print("ERROR: CODE=%u DESP=Read Node[%u].Target failed\n",
                   codes.target, node->Id);
    return false;
  }
  node->Type =
      static_cast<uint32_t>(compiler.ReadChildInteger(element, "Type"));
  node->Level = compiler.ReadChildInteger(element, "Level");
  node->Style = compiler.ReadChildInteger(element, "Style");
  if (owner.virtualMode) {
    node->IsDebug = compiler.ReadChildInteger(element, "IsDebug") > 0 ? 1 : 0;
  }
  return true;
}

// The three sections every node has, each reported with the node's Id.
bool ReadNodeSections(CompilerBase& compiler, const NodeReaderCodes& codes,
                      Node* node, const XmlElement* element) {
  if (!ReadArgSection(compiler, codes, kInArgs, element, &node->InArgCount,
                      &node->InArgs)) {
    compiler.Print("ERROR: CODE=%u DESP=Read Node[%u].InArgs failed\n",
                   codes.inArgs, node->Id);
    return false;
  }
  if (!ReadArgSection(compiler, codes, kOutArgs, element, &node->OutArgCount,
                      &node->OutArgs)) {
    compiler.Print("ERROR: CODE=%u DESP=Read Node[%u].OutArgs failed\n",
                   codes.outArgs, node->Id);
    return false;
  }
  if (!ReadLogic(compiler, codes, node, element)) {
    compiler.Print("ERROR: CODE=%u DESP=Read Node[%u].Logic failed\n",
                   codes.logic, node->Id);
    return false;
  }
  return true;
}

// Entry and exception default are unique per table; the first false exit
// in document order is the fallback.
bool ClaimRole(CompilerBase& compiler, const NodeReaderCodes& codes,
               NodeTable* table, Node* node) {
  if (node->Type == 2) {
    if (table->Entry != nullptr) {
      compiler.Print("ERROR: CODE=%u DESP=Multi-Entry not allowed\n",
                     codes.multiEntry);
      return false;
    }
    table->Entry = node;
  } else if (node->Type == 4) {
    if (table->FalseExit == nullptr) table->FalseExit = node;
  } else if (node->Type == 6) {
    if (table->ExceptionDefault != nullptr) {
      compiler.Print(
          "ERROR: CODE=%u DESP=Multi-Exception Default not allowed\n",
          codes.multiException);
      return false;
    }
    table->ExceptionDefault = node;
  }
  return true;
}

// One node, stored in the slot of its Id only once it is complete; a later
// node with the same Id takes the slot. *nameRefused tells a Target that
// cannot form its Python names from the other failures.
bool ReadNode(CompilerBase& compiler, const NodeReaderCodes& codes,
              const NodeOwner& owner, NodeTable* table,
              const XmlElement* element, bool* nameRefused) {
  auto* node = NewRecord<Node>(compiler, codes.nodeAlloc);
  if (node == nullptr) return false;
  char* target = nullptr;
  if (!ReadNodeValues(compiler, codes, owner, node, element, &target)) {
    return false;
  }
  if (node->IsDebug == 1 && !ReadDebugSection(compiler, codes, node, element)) {
    compiler.Print("ERROR: CODE=%u DESP=Read Node[%u].Debug Mode failed\n",
                   codes.debug, node->Id);
    return false;
  }
  if (!ReadTarget(compiler, codes, owner, node, target, nameRefused) ||
      !ReadNodeSections(compiler, codes, node, element)) {
    return false;
  }
  // Grow the slots before the node claims a role, so that a failure here
  // leaves no half-stored node behind.
  if (!Reserve(compiler.pool, &table->Slots, &table->SlotCount, node->Id + 1,
               kNodeSlots)) {
    compiler.Print(kAllocateFailure, codes.slotsAlloc);
    return false;
  }
  if (!ClaimRole(compiler, codes, table, node)) return false;
  node->Present = 1;
  table->Slots[node->Id] = node;
  return true;
}

}  // namespace

int ReadNodeList(CompilerBase& compiler, const NodeReaderCodes& codes,
                 const NodeOwner& owner, const XmlElement* implementation,
                 NodeTable** table) {
  XmlElement nodes = EmptyElement();
  if (FindFirstChild(implementation, &nodes, "Nodes") != 0) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read Section [ Trade.Implementation.Nodes ] "
        "failed\n",
        codes.nodesMissing);
    return 0;
  }
  auto* built = NewRecord<NodeTable>(compiler, codes.tableAlloc);
  if (built == nullptr) return 0;
  built->Ready = 1;
  built->NodeTotal =
      static_cast<uint32_t>(compiler.ReadChildInteger(&nodes, "NodeTotal"));
  // A failed node ends the list, not the step: the nodes before it stay.
  // A node lost to memory is no document fault, and fails the list; so does
  // a Target the script could only turn into Python it cannot load.
  XmlElement element = EmptyElement();
  while (NextChild(&nodes, &element, "Node") == 0) {
    bool nameRefused = false;
    if (!ReadNode(compiler, codes, owner, built, &element, &nameRefused)) {
      compiler.Print(
          "ERROR: CODE=%u DESP=Read Section [ Nodes.Node[X] ] failed\n",
          codes.nodeFailed);
      if (compiler.MemoryRefused() || nameRefused) return 0;
      break;
    }
    ++built->Count;
  }
  *table = built;
  return 1;
}

int RegisterImport(CompilerBase& compiler, ImportEntry** list, uint32_t isEntry,
                   char* module, char* method, uint32_t allocCode) {
  if (list == nullptr || module == nullptr || method == nullptr) return 0;
  // An equal pair keeps its first entry and that entry's form.
  if (compiler.HasImport(list, module, method)) return 1;
  auto* entry = NewRecord<ImportEntry>(compiler, allocCode);
  if (entry == nullptr) return 0;
  entry->IsEntry = isEntry;
  entry->Module = module;
  entry->Method = method;
  entry->Next = *list;
  *list = entry;
  compiler.AddImport(list, module, method);
  return 1;
}

}  // namespace zemc
