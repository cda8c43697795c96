#include "checks/flow_checks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "diag/messages.h"
#include "checks/reachability.h"
#include "model/document_order.h"
#include "model/identity.h"

namespace zemc {
namespace {

// What one walk over the model collects; sorted into document order at
// the end, since the model's lists run newest first.
class Findings {
 public:
  template <Msg M, class Record, class... Args>
  void Add(const Record& element, const void* owner, const Args&... args) {
    static_assert(diag::Accepts<Args...>(M), "arguments do not fit");
    const diag::MessageSpec& spec = diag::SpecOf(M);
    const uint32_t code =
        spec.projectCode != 0 ? spec.projectCode : spec.packageCode;
    const ElementPlace place = PlaceOf(element);
    list_.push_back({code, place.begin, diag::FormatTextOf(&spec, args...),
                     owner, M, place.end});
  }

  std::vector<Finding> InDocumentOrder() {
    std::stable_sort(
        list_.begin(), list_.end(),
        [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return std::move(list_);
  }

 private:
  std::vector<Finding> list_;
};

const char* TextOf(const char* text) { return text != nullptr ? text : ""; }

// The imports of one node-import list, found by module and function: an
// entry keeps the form of the first node that asked for its pair.
class ImportForms {
 public:
  explicit ImportForms(const ImportEntry* list) {
    for (const ImportEntry* e = list; e != nullptr; e = e->Next) {
      if (e->Module != nullptr && e->Method != nullptr) {
        byMethod_.emplace(e->Method, e);
      }
    }
  }

  const ImportEntry* Find(const char* module, const char* method) const {
    auto range = byMethod_.equal_range(method);
    for (auto it = range.first; it != range.second; ++it) {
      if (std::strcmp(it->second->Module, module) == 0) return it->second;
    }
    return nullptr;
  }

 private:
  std::unordered_multimap<std::string_view, const ImportEntry*> byMethod_;
};

// A node table and how the findings name what holds it.
struct NodeOwner {
  const NodeTable* table;
  std::string name;  // the step's or component's label
  const char* kind;  // "step" or "component"
  const void* owner;
  bool virtualMode;
  // The inline functions the script defines (none in a package).
  const std::unordered_set<std::string>* inlines;
  const ImportForms* imports;  // where the table's calls were registered
};

// A placeholder writes no function unless virtual mode stubs it.
bool HasFunction(const Node& node, bool virtualMode) {
  return node.Type != kPlaceholderNode || (virtualMode && node.IsDebug == 1);
}

void CheckJump(const NodeOwner& o, const Node& node, uint32_t code,
               Findings* findings) {
  if (!NamesJump(node, code, *o.table)) return;
  const uint32_t id = node.Logic[code];
  const Node* target = NodeAt(o.table, id);
  const std::string label = NodeLabel(o.name, node.Id);
  if (target == nullptr) {
    findings->Add<Msg::kJumpToMissingNode>(node, o.owner, label.c_str(), code,
                                           id, o.kind);
  } else if (!HasFunction(*target, o.virtualMode)) {
    findings->Add<Msg::kJumpToPlaceholder>(node, o.owner, label.c_str(), code,
                                           id);
  }
}

// A list imports each pair once, in the form of the first node that asked
// for it, so a call in the other form reaches the other function.
void CheckImportForm(const NodeOwner& o, const Node& node,
                     Findings* findings) {
  const bool asEntry = node.Type == kComponentCallNode;
  if (node.IsDebug != 0 || node.Module == nullptr || node.Method == nullptr ||
      !(asEntry || node.Type == kListCallNode || node.Type == kArgCallNode)) {
    return;
  }
  const ImportEntry* entry = o.imports->Find(node.Module, node.Method);
  if (entry == nullptr || (entry->IsEntry == 1) == asEntry) return;
  const std::string target = TargetText(node.Module, node.Method);
  findings->Add<Msg::kImportFormDiffers>(node, o.owner, target.c_str(),
                                         asEntry ? "component" : "function",
                                         asEntry ? "function" : "component");
}

void CheckNode(const NodeOwner& o, const Node& node, bool reached,
               Findings* findings) {
  const uint32_t codes = LinkCodesOf(node);
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    if ((codes >> code & 1u) != 0) CheckJump(o, node, code, findings);
  }
  const std::string label = NodeLabel(o.name, node.Id);
  // A placeholder without a function is never meant to be jumped to: it
  // stands unreached to keep its import or reserve a place in the flow.
  if (!reached && HasFunction(node, o.virtualMode)) {
    findings->Add<Msg::kNodeNotReached>(node, o.owner, label.c_str());
  }
  // A debug stub stands in for the whole node: it calls no inline function.
  if (node.Type == kInlineNode && node.IsDebug == 0 &&
      o.inlines->count(TextOf(node.Method)) == 0) {
    findings->Add<Msg::kInlineUndefined>(node, o.owner, label.c_str(),
                                         TextOf(node.Method));
  }
  if (node.Replaced != nullptr) {
    findings->Add<Msg::kNodeTwice>(node, o.owner, label.c_str());
  }
  CheckImportForm(o, node, findings);
}

void CheckNodes(const NodeOwner& o, Findings* findings) {
  if (o.table == nullptr || o.table->Entry == nullptr) return;
  const std::vector<bool> reached = ReachableNodes(*o.table);
  for (uint32_t id = 0; id < o.table->SlotCount; ++id) {
    const Node* node = NodeAt(o.table, id);
    if (node != nullptr) CheckNode(o, *node, reached[id], findings);
  }
}

void CheckStepJump(const std::string& stepLabel, const Trade& trade,
                   const Step& step, const char* which, uint32_t id,
                   Step* const* slot, Findings* findings) {
  if (StepJumpTarget(slot) != nullptr || id == 0) return;
  findings->Add<Msg::kJumpToMissingStep>(step, &trade, stepLabel.c_str(),
                                         which, id);
}

void CheckTrade(const Trade& trade, bool virtualMode,
                const std::unordered_set<std::string>& inlines,
                Findings* findings) {
  const StepTable* steps = trade.Steps;
  if (steps == nullptr) return;
  const std::string tradeLabel = TradeLabel(trade.Name);
  const std::vector<bool> reached = ReachableSteps(*steps);
  const ImportForms imports(trade.NodeImports);
  for (uint32_t id = 0; id < kStepSlots; ++id) {
    const Step* step = steps->Slots[id];
    if (step == nullptr) continue;
    const std::string label = StepLabel(tradeLabel, step->Id);
    if (!step->IsFinal) {
      CheckStepJump(label, trade, *step, "True", step->True, step->TrueSlot,
                    findings);
      CheckStepJump(label, trade, *step, "False", step->False,
                    step->FalseSlot, findings);
    }
    if (!reached[id]) {
      findings->Add<Msg::kStepNotReached>(*step, &trade, label.c_str());
    }
    if (step->Replaced != nullptr) {
      findings->Add<Msg::kStepTwice>(*step, &trade, label.c_str());
    }
    // The nodes are named by the slot's Id, which is the step's own.
    CheckNodes(
        {step->Nodes, StepLabel(tradeLabel, id), "step", &trade, virtualMode,
         &inlines, &imports},
        findings);
  }
}

}  // namespace

std::vector<Finding> CheckProject(const Project& project, bool virtualMode) {
  Findings findings;
  std::vector<const Trade*> trades;
  std::unordered_set<std::string> inlines;
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    for (const PyFunction* f : InDocumentOrder(segment->PyFunctions)) {
      if (!inlines.insert(f->Name).second) {
        findings.Add<Msg::kPyFunctionTwice>(*f, nullptr,
                                            PyFunctionLabel(f->Name).c_str());
      }
    }
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      trades.push_back(trade);
    }
  }
  // The script is written newest first, so where two trades of one name
  // define the same function, Python keeps the one of the first trade.
  std::unordered_set<std::string> tradeNames;
  for (const Trade* trade : trades) {
    if (!tradeNames.insert(trade->Name).second) {
      findings.Add<Msg::kTradeTwice>(*trade, trade,
                                     TradeLabel(trade->Name).c_str());
    }
    CheckTrade(*trade, virtualMode, inlines, &findings);
  }
  return findings.InDocumentOrder();
}

std::vector<Finding> CheckPackage(const Package& package) {
  Findings findings;
  const std::vector<const Component*> components =
      InDocumentOrder<Component>(package.Components, package.Count);
  std::unordered_set<std::string> refImpls;
  const std::unordered_set<std::string> noInlines;
  const ImportForms imports(package.Imports);
  for (const Component* component : components) {
    const char* refImpl = TextOf(component->RefImpl);
    if (!refImpls.insert(refImpl).second) {
      findings.Add<Msg::kComponentTwice>(
          *component, component, ComponentLabel(refImpl).c_str(),
          ComponentEntryName(refImpl).c_str());
    }
    CheckNodes(
        {component->Nodes, ComponentLabel(refImpl), "component", component,
         false, &noInlines, &imports},
        &findings);
  }
  return findings.InDocumentOrder();
}

}  // namespace zemc
