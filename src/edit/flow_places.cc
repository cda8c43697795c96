/*
 * Walks a parsed document once and records where the values that edits care about stand: names,
 * Ids, types, targets, jumps and counts. FindFlowPlaces looks at the root element and fills either
 * the segments, functions and trades of a Project or the components of a Package, then adds the
 * counts for both. Each value is taken through ValueOf, which turns a missing element into an
 * absent value, so incomplete documents still give places. The label functions at the end name
 * these places for messages.
 */
#include "edit/flow_places.h"

#include <cstdlib>

#include "edit/element_ref.h"
#include "model/identity.h"

namespace zemc {
namespace {

// Accepts kNone as the parent and gives an absent value for it, so callers can pass on the result
// of a Find without testing it. The text is a copy; the range is what an edit later replaces.
ValuePlace ValueOf(const EditDocument& document, uint32_t parent,
                   std::string_view name) {
  ValuePlace value;
  if (parent == EditDocument::kNone) return value;
  value.element = document.Find(parent, name);
  if (!value.present()) return value;
  value.range = document.Value(value.element);
  value.text = std::string(document.ValueText(value.element));
  return value;
}

// Without a Logic element `node.logic` is kNone, and through ValueOf each of the jumps comes out
// absent.
NodePlace NodeOf(const EditDocument& document, uint32_t element) {
  NodePlace node;
  node.element = element;
  node.id = ValueOf(document, element, "Id");
  node.type = ValueOf(document, element, "Type");
  node.target = ValueOf(document, element, "Target");
  node.logic = document.Find(element, "Logic");
  // The order matters: the index in this table is the logic code under which the jump is stored.
  static constexpr const char* kJumps[kLogicCodes] = {
      "RET0", "RET1", "RET2", "RET3", "RET4", "RET5", "RET6", "RET7"};
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    node.jumps[code] = ValueOf(document, node.logic, kJumps[code]);
  }
  return node;
}

// Serves steps and components alike, as both keep their nodes under Implementation and Nodes. When
// either level is missing the list is empty, which is not an error.
NodeListPlace NodesOf(const EditDocument& document, uint32_t owner) {
  NodeListPlace list;
  const uint32_t implementation = document.Find(owner, "Implementation");
  if (implementation == EditDocument::kNone) return list;
  list.element = document.Find(implementation, "Nodes");
  if (list.element == EditDocument::kNone) return list;
  list.total = ValueOf(document, list.element, "NodeTotal");
  for (uint32_t node : document.FindAll(list.element, "Node")) {
    list.nodes.push_back(NodeOf(document, node));
  }
  return list;
}

StepPlace StepOf(const EditDocument& document, uint32_t element) {
  StepPlace step;
  step.element = element;
  step.id = ValueOf(document, element, "Id");
  step.refImpl = ValueOf(document, element, "RefImpl");
  step.onTrue = ValueOf(document, element, "True");
  step.onFalse = ValueOf(document, element, "False");
  step.nodes = NodesOf(document, element);
  return step;
}

// The name is read before the early returns, so a trade without Regulation or Steps can still be
// found and renamed; it just has no steps.
TradePlace TradeOf(const EditDocument& document, uint32_t element) {
  TradePlace trade;
  trade.element = element;
  trade.name = ValueOf(document, element, "Name");
  const uint32_t regulation = document.Find(element, "Regulation");
  if (regulation == EditDocument::kNone) return trade;
  trade.steps = document.Find(regulation, "Steps");
  if (trade.steps == EditDocument::kNone) return trade;
  trade.stepTotal = ValueOf(document, trade.steps, "Total");
  for (uint32_t step : document.FindAll(trade.steps, "Step")) {
    trade.stepList.push_back(StepOf(document, step));
  }
  return trade;
}

// The containers the readers count, the name of their count and of the
// members they count.
struct CountedContainer {
  const char* container;
  const char* total;
  const char* member;
};
// Nodes is the one container here whose count is called NodeTotal rather than Total.
constexpr CountedContainer kCounted[] = {
    {"Segments", "Total", "Segment"},   {"PyFunctions", "Total", "PyFunction"},
    {"TFDS", "Total", "Trade"},         {"RefDicts", "Total", "Context"},
    {"Request", "Total", "Field"},      {"Respon", "Total", "Field"},
    {"Steps", "Total", "Step"},         {"Nodes", "NodeTotal", "Node"},
    {"InArgs", "Total", "Arg"},         {"OutArgs", "Total", "Arg"},
    {"Codes", "Total", "Code"},         {"Package", "Total", "Component"},
};

// Goes over every entry of the document instead of following the structure, so a container is
// counted wherever it stands. Both numbers are kept, the written total and the members found, and
// they may differ. A container without a written total is recorded too, with that value absent.
void AddCounts(const EditDocument& document, FlowPlaces* places) {
  for (uint32_t entry = 0; entry < document.size(); ++entry) {
    const std::string_view name = document.Name(entry);
    for (const CountedContainer& counted : kCounted) {
      if (name != counted.container) continue;
      CountPlace count;
      count.element = entry;
      count.total = ValueOf(document, entry, counted.total);
      count.member = counted.member;
      count.members = static_cast<uint32_t>(
          document.FindAll(entry, counted.member).size());
      places->counts.push_back(count);
    }
  }
}

void FindProjectPlaces(const EditDocument& document, uint32_t root,
                       FlowPlaces* places) {
  const uint32_t segments = document.Find(root, "Segments");
  if (segments == EditDocument::kNone) return;
  for (uint32_t element : document.FindAll(segments, "Segment")) {
    // Taken before the segment is added, so it is the segment's own position: 0 for the first, 1
    // for the second. Functions and trades lie in flat lists across the segments, and this index
    // leads back from them.
    const uint32_t index = static_cast<uint32_t>(places->segments.size());
    SegmentPlace segment;
    segment.element = element;
    segment.functions = document.Find(element, "PyFunctions");
    places->segments.push_back(segment);
    if (segment.functions != EditDocument::kNone) {
      for (uint32_t f : document.FindAll(segment.functions, "PyFunction")) {
        PyFunctionPlace function;
        function.element = f;
        function.segment = index;
        function.name = ValueOf(document, f, "Name");
        function.data = ValueOf(document, f, "Data");
        places->functions.push_back(function);
      }
    }
    const uint32_t tfds = document.Find(element, "TFDS");
    // The segment itself is already recorded, so skipping one without trades does not shift the
    // indexes of those after it.
    if (tfds == EditDocument::kNone) continue;
    for (uint32_t trade : document.FindAll(tfds, "Trade")) {
      places->trades.push_back(TradeOf(document, trade));
      places->trades.back().segment = index;
    }
  }
}

// Components are looked for under the root itself, with no container between as the trades have.
void FindPackagePlaces(const EditDocument& document, uint32_t root,
                       FlowPlaces* places) {
  for (uint32_t element : document.FindAll(root, "Component")) {
    ComponentPlace component;
    component.element = element;
    component.id = ValueOf(document, element, "Id");
    component.refImpl = ValueOf(document, element, "RefImpl");
    component.nodes = NodesOf(document, element);
    places->components.push_back(component);
  }
}

}  // namespace

// Strict where IdAsRead is lenient: an absent value, or text that is not plain digits, gives -1,
// and edits then refuse it or leave it alone instead of working from a guess.
int64_t ValuePlace::Number() const {
  return present() ? ParseId(text) : -1;
}

// Adds to the lists in `places` without clearing them, so it expects a fresh object for each
// document.
bool FindFlowPlaces(const EditDocument& document, FlowPlaces* places,
                    std::string* why) {
  const uint32_t root = document.Root();
  if (root == EditDocument::kNone) {
    *why = "the document has no root element";
    return false;
  }
  const std::string_view name = document.Name(root);
  if (name == "Project") {
    places->kind = FlowPlaces::Kind::kProject;
    FindProjectPlaces(document, root, places);
    AddCounts(document, places);
    return true;
  }
  if (name == "Package") {
    places->kind = FlowPlaces::Kind::kPackage;
    FindPackagePlaces(document, root, places);
    AddCounts(document, places);
    return true;
  }
  *why = "its root is neither <Project> nor <Package>";
  return false;
}

// An Id as the reader takes it (atoi), for the label the compiler gives.
uint32_t IdAsRead(const ValuePlace& id) {
  // For an Id written 12a this gives 12, while Number() gives -1. The label thus still shows a
  // number for an Id that an edit refuses.
  return static_cast<uint32_t>(std::atoi(id.text.c_str()));
}

// Passes the name on to the overload that takes plain text, so the form of the label is not
// repeated here; the other label functions do the same.
std::string TradeLabel(const TradePlace& trade) {
  return TradeLabel(trade.name.text.c_str());
}

std::string StepLabel(const TradePlace& trade, const StepPlace& step) {
  return StepLabel(TradeLabel(trade), IdAsRead(step.id));
}

// `owner` is the finished label of the step or component that holds the node, since a node does
// not know its owner.
std::string NodeLabel(const std::string& owner, const NodePlace& node) {
  return NodeLabel(owner, IdAsRead(node.id));
}

std::string ComponentLabel(const ComponentPlace& component) {
  return ComponentLabel(component.refImpl.text.c_str());
}

std::string PyFunctionLabel(const PyFunctionPlace& function) {
  return PyFunctionLabel(function.name.text.c_str());
}

}  // namespace zemc
