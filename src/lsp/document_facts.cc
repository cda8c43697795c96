/*
 * Walks a compiled Project or Package once and records its elements, jumps and calls in flat
 * lists, with maps by name for PyFunctions and components. Both Build methods feed Add and
 * AddNodes, then call Sort, which At depends on for its binary search. The records are pointers
 * and views into the model, so they hold only as long as the compile does. Build adds to what is
 * there, so it is meant for a fresh object.
 */
#include "lsp/document_facts.h"

#include <algorithm>

#include "model/document_order.h"
#include "model/jump_rules.h"

namespace zemc {
namespace {

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }
std::string_view ViewOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

// The index is taken before the push, so it is the slot the fact is about to fill. elements_ keeps
// the order of the walk; only byOffset_ is sorted.
void DocumentFacts::Add(ElementFact fact) {
  byOffset_.emplace_back(fact.offset, static_cast<uint32_t>(elements_.size()));
  elements_.push_back(fact);
}

void DocumentFacts::Sort() {
  std::sort(byOffset_.begin(), byOffset_.end());
  elements_.shrink_to_fit();
  jumps_.shrink_to_fit();
  calls_.shrink_to_fit();
}

// Searching for (offset, 0) lands on the lowest index at that offset. If elements 3 and 7 both
// start at 40, At(40) gives element 3, the one added first. The pointer stays good only while no
// more facts are added.
const ElementFact* DocumentFacts::At(uint32_t offset) const {
  const auto found = std::lower_bound(
      byOffset_.begin(), byOffset_.end(), std::make_pair(offset, uint32_t{0}));
  if (found == byOffset_.end() || found->first != offset) return nullptr;
  return &elements_[found->second];
}

const PyFunction* DocumentFacts::PyFunctionNamed(const std::string& name) const {
  const auto found = pyFunctions_.find(name);
  return found != pyFunctions_.end() ? found->second : nullptr;
}

const Component* DocumentFacts::ComponentNamed(const std::string& name) const {
  const auto found = components_.find(name);
  return found != components_.end() ? found->second : nullptr;
}

void DocumentFacts::AddNodeJumps(const Node& node, const NodeTable& table) {
  // One bit per return code: a value of 5 (binary 101) leaves codes 0 and 2 to be tested by
  // NamesJump. A code whose target id finds no node adds no jump.
  const uint32_t codes = LinkCodesOf(node);
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    if ((codes >> code & 1) == 0 || !NamesJump(node, code, table)) continue;
    const Node* target = NodeAt(&table, node.Logic[code]);
    if (target != nullptr) jumps_.push_back({node.Offset, code, target->Offset});
  }
}

void DocumentFacts::AddNodes(const NodeTable* table, const void* owner,
                             ElementKind ownerKind, const void* trade) {
  if (table == nullptr) return;
  for (uint32_t id = 0; id < table->SlotCount; ++id) {
    // A node replaced by a later one of its Id is still an element of the
    // document; only the one in the slot is jumped to.
    for (const Node* node = table->Slots[id]; node != nullptr;
         node = node->Replaced) {
      // Replaced nodes get the same owner and table as the one in the slot, and their jumps are
      // looked up in that table too, so they lead to the nodes now in the slots.
      ElementFact fact{ElementKind::kNode, node->Offset};
      fact.record = node;
      fact.owner = owner;
      fact.ownerKind = ownerKind;
      fact.trade = trade;
      fact.nodes = table;
      Add(fact);
      AddNodeJumps(*node, *table);
      // A call without a module is still recorded, with an empty module view; one without a method
      // is not.
      if (node->HasTarget && node->Method != nullptr) {
        calls_.push_back({node->Offset, ViewOf(node->Module),
                          ViewOf(node->Method), node->Type});
      }
    }
  }
}

void DocumentFacts::Build(const Project& project) {
  if (project.Head != nullptr) {
    Add({ElementKind::kProject, project.Head->Offset});
  }
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    ElementFact segmentFact{ElementKind::kSegment, segment->Offset};
    segmentFact.record = segment;
    Add(segmentFact);
    for (const PyFunction* function : InDocumentOrder(segment->PyFunctions)) {
      ElementFact fact{ElementKind::kPyFunction, function->Offset};
      fact.record = function;
      fact.owner = segment;
      Add(fact);
      // emplace leaves an existing entry alone, and the walk is in document order, so the first
      // function of a name wins.
      pyFunctions_.emplace(TextOf(function->Name), function);
    }
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      ElementFact tradeFact{ElementKind::kTrade, trade->Offset};
      tradeFact.record = trade;
      tradeFact.owner = segment;
      Add(tradeFact);
      if (trade->Steps == nullptr) continue;
      const StepTable& steps = *trade->Steps;
      // As with nodes, a slot holds the latest step of its Id, and the Replaced links lead to the
      // earlier ones.
      for (const Step* slot : steps.Slots) {
        for (const Step* step = slot; step != nullptr; step = step->Replaced) {
          ElementFact fact{ElementKind::kStep, step->Offset};
          fact.record = step;
          fact.owner = trade;
          fact.ownerKind = ElementKind::kTrade;
          fact.trade = trade;
          fact.steps = &steps;
          Add(fact);
          // The index doubles as the jump's code, so False must stay at 0 and True at 1. A final
          // step records no jumps, even if its slots have targets.
          const Step* targets[2] = {StepJumpTarget(step->FalseSlot),
                                    StepJumpTarget(step->TrueSlot)};
          for (uint32_t code = 0; code < 2; ++code) {
            if (!step->IsFinal && targets[code] != nullptr) {
              jumps_.push_back({step->Offset, code, targets[code]->Offset});
            }
          }
          // A step's reference is listed as if a component call node made it, so code that reads
          // calls_ can treat both alike.
          if (step->HasRef && step->RefMethod != nullptr) {
            calls_.push_back({step->Offset, ViewOf(step->RefModule),
                              ViewOf(step->RefMethod), kComponentCallNode});
          }
          AddNodes(step->Nodes, step, ElementKind::kStep, trade);
        }
      }
    }
  }
  Sort();
}

void DocumentFacts::Build(const Package& package, const std::string& module) {
  module_ = module;
  // This walk is not in document order, so elements_ runs from the newest component to the oldest;
  // lookup by offset is unaffected because Sort orders byOffset_.
  for (const Component* component =
           package.Components;
       component != nullptr; component = component->Next) {
    ElementFact fact{ElementKind::kComponent, component->Offset};
    fact.record = component;
    Add(fact);
    // The list is newest first: the last one met is the first defined.
    components_[TextOf(component->RefImpl)] = component;
    AddNodes(component->Nodes, component, ElementKind::kComponent, nullptr);
  }
  Sort();
}

}  // namespace zemc
