// Where the values an edit changes stand in a document: the names and Ids
// of its trades, steps, nodes, inline functions and components, and every
// value that refers to one of them (jumps, call targets, references).
// Found by the readers' own rules, so that the element an edit changes is
// the element the compiler reads.
#ifndef ZEMC_EDIT_FLOW_PLACES_H_
#define ZEMC_EDIT_FLOW_PLACES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_document.h"
#include "model/project.h"

namespace zemc {

// One value element: where it stands and its trimmed text; `element` is
// kNone when the element is missing.
struct ValuePlace {
  uint32_t element = EditDocument::kNone;
  ByteRange range;
  std::string text;
  bool present() const { return element != EditDocument::kNone; }
  // The value as a whole number, or -1 when it is none.
  int64_t Number() const;
};

struct NodePlace {
  uint32_t element = 0;
  ValuePlace id, type, target, data;
  ValuePlace jumps[kLogicCodes];  // RET0 to RET7 inside Logic
  uint32_t logic = EditDocument::kNone;
};

// The nodes of a step or a component, and their count element.
struct NodeListPlace {
  uint32_t element = EditDocument::kNone;  // the Nodes element
  ValuePlace total;                        // NodeTotal
  std::vector<NodePlace> nodes;
};

struct StepPlace {
  uint32_t element = 0;
  ValuePlace id, refImpl, onTrue, onFalse;
  NodeListPlace nodes;
};

struct TradePlace {
  uint32_t element = 0;
  uint32_t segment = 0;  // its index among the segments
  ValuePlace name;
  uint32_t steps = EditDocument::kNone;  // the Steps element
  ValuePlace stepTotal;
  std::vector<StepPlace> stepList;
};

struct PyFunctionPlace {
  uint32_t element = 0;
  uint32_t segment = 0;
  ValuePlace name, data;
};

struct SegmentPlace {
  uint32_t element = 0;
  uint32_t functions = EditDocument::kNone;  // the PyFunctions element
};

struct ComponentPlace {
  uint32_t element = 0;
  ValuePlace id, refImpl;
  NodeListPlace nodes;
};

// A counted container (Segments, PyFunctions, TFDS, Steps, InArgs, ...,
// the Package root) and its Total, for the fix that keeps the count right.
struct CountPlace {
  uint32_t element = 0;
  ValuePlace total;
  std::string member;  // the name of the elements it counts
  uint32_t members = 0;
};

struct FlowPlaces {
  enum class Kind { kProject, kPackage };
  Kind kind = Kind::kProject;
  std::vector<SegmentPlace> segments;
  std::vector<TradePlace> trades;
  std::vector<PyFunctionPlace> functions;
  std::vector<ComponentPlace> components;
  std::vector<CountPlace> counts;
};

// The places of a Project or Package document; false, with `*why`, when
// the root is neither.
bool FindFlowPlaces(const EditDocument& document, FlowPlaces* places,
                    std::string* why);

// Labels of elements in messages, as the compiler's lines name them (the
// identity module's forms).
std::string TradeLabel(const TradePlace& trade);
std::string StepLabel(const TradePlace& trade, const StepPlace& step);
std::string NodeLabel(const std::string& owner, const NodePlace& node);
std::string ComponentLabel(const ComponentPlace& component);
std::string PyFunctionLabel(const PyFunctionPlace& function);

}  // namespace zemc

#endif  // ZEMC_EDIT_FLOW_PLACES_H_
