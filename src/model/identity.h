// Who each element of a document is, in every form zemc and its tools name
// it by: its stable id (the diagrams', the page's and the model JSON's),
// its label in messages ("Trade(W200).Step[2].Node[30]"), the bytes it
// stands at, and the Python names the script gives it and calls it by.
// Every one of these forms is built here and nowhere else, so the checks,
// the writers, the pictures and the tools that read the model JSON agree.
#ifndef ZEMC_MODEL_IDENTITY_H_
#define ZEMC_MODEL_IDENTITY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/package.h"
#include "model/project.h"

namespace zemc {

// Where an element stands: from the '<' of its start tag to past its end
// tag, in the loaded text.
struct ElementPlace {
  uint32_t begin;
  uint32_t end;
};

template <class Record>
ElementPlace PlaceOf(const Record& record) {
  return {record.Offset, record.End};
}

// --- Labels, as messages and reports name an element.

std::string TradeLabel(const char* name);           // Trade(W200)
std::string ComponentLabel(const char* refImpl);    // Component(Debit)
std::string PyFunctionLabel(const char* name);      // PyFunction Check
// "<trade label>.Step[2]"
std::string StepLabel(const std::string& trade, uint32_t step);
// "<step or component label>.Node[30]"
std::string NodeLabel(const std::string& owner, uint32_t node);
// A text of the user's Python a node's function gets:
// "<node label>.InArg[1]", or "<node label>.Code[0]" for a debug stub.
std::string UserCodeLabel(const std::string& node, bool debugCode,
                          uint32_t index);

// --- Stable ids: unique within a page, the same in every output.

// "t3" for the third trade of the document, "c1" for its first component;
// numbers count from 1 in document order.
std::string TradeId(size_t number);
std::string ComponentId(size_t number);
// "<trade id>_s2"
std::string StepId(const std::string& trade, uint32_t step);
// "<step or component id>_n30"
std::string NodeId(const std::string& owner, uint32_t node);

// --- Python names the script defines.

std::string TradeEntryName(const char* trade);                 // M<T>_ENTRY
std::string TradeEntryName(const Trade& trade);
std::string StepFunctionName(const Trade& trade, const Step& step);
// The node functions of a step or component: the prefix, then the Id.
std::string StepNodePrefix(const Trade& trade, const Step& step);
std::string ComponentNodePrefix(const Component& component);
std::string NodeFunctionName(const std::string& prefix, uint32_t node);
std::string ComponentEntryName(const char* refImpl);           // COMP_<R>_ENTRY
std::string ComponentEntryName(const Component& component);
std::string InlineFunctionName(const char* name);              // INLINE_<N>

// --- Python names the script imports.

// A call's Target as the document writes it: "module.method", or the
// method alone.
std::string TargetText(const char* module, const char* method);

// The name "from m import f as m_f" binds; a target without a module is
// called by its own name.
std::string ImportedName(const char* module, const char* method);
// What the imported name stands for: "m.f", or "m.COMP_f_ENTRY" for a
// component entry.
std::string ImportTarget(const char* module, const char* method,
                         bool componentEntry);

// The same two names as the pieces they are joined from, for a check that
// compares many of them without joining each.
struct NamePieces {
  std::string_view piece[5];
  int count = 0;
  std::string Joined() const;
};
NamePieces ImportedNamePieces(const char* module, const char* method);
NamePieces ImportTargetPieces(const char* module, const char* method,
                              bool componentEntry);

// --- The owners the script's own log and error texts name.

struct ScriptOwnerTexts {
  std::string logic;  // "Trade(Q100:desc).Step[1]" / "Component[7]"
  std::string arg;    // "Trade(Q100:desc)"         / "Component(7)"
  std::string type;   // "Trade(Q100:desc)"         / "Component(Debit:desc)"
};
ScriptOwnerTexts ScriptOwnersOf(const Trade& trade, const Step& step);
ScriptOwnerTexts ScriptOwnersOf(const Component& component);

// --- Recognising the names above, for the check that an import does not
// rebind one of them. Each gives the part inside the name.

bool SplitInlineFunctionName(std::string_view name, std::string_view* function);
bool SplitTradeEntryName(std::string_view name, std::string_view* trade);
bool SplitComponentEntryName(std::string_view name, std::string_view* refImpl);
// A step function or step node function: "T<trade>_STEP<id>_IMPL" or
// "T<trade>_STEP<id>_NODE<id>". A trade name may itself hold "_STEP", so
// `visit(trade, rest)` is called for every split until it returns true;
// `rest` is what follows "_STEP".
template <class Visit>
bool SplitStepFunctionName(std::string_view name, const Visit& visit);
// What follows "_STEP": the step Id, then "_IMPL" (node stays UINT32_MAX)
// or "_NODE<id>".
bool SplitStepPart(std::string_view rest, uint32_t* step, uint32_t* node);
// What follows "<unique name>_<RefImpl>" in a component's node function:
// "_NODE<id>".
bool SplitNodePart(std::string_view rest, uint32_t* node);
// The unique name a component node function starts with (unique names
// hold no '_'), and the rest.
bool SplitUniqueName(std::string_view name, std::string_view* unique,
                     std::string_view* rest);

namespace identity_detail {
constexpr std::string_view kStepMark = "_STEP";
}

template <class Visit>
bool SplitStepFunctionName(std::string_view name, const Visit& visit) {
  using identity_detail::kStepMark;
  if (name.substr(0, 1) != "T") return false;
  for (size_t at = name.find(kStepMark); at != std::string_view::npos;
       at = name.find(kStepMark, at + 1)) {
    if (visit(name.substr(1, at - 1), name.substr(at + kStepMark.size()))) {
      return true;
    }
  }
  return false;
}

}  // namespace zemc

#endif  // ZEMC_MODEL_IDENTITY_H_
