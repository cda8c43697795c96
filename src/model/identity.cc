/*
 * Builds the labels, ids and Python names of a document's elements, and takes the Python names
 * apart again. Longer forms extend shorter ones: a node's label is its step's label plus a suffix,
 * and that one extends the trade's. Builders and Split functions share constants such as "_ENTRY"
 * and "_NODE", so a change to one reaches both directions. The Split functions hand back views
 * into the name they were given, which must outlive them, and their outputs count only when they
 * return true.
 */
#include "model/identity.h"

namespace zemc {
namespace {

// Building a std::string from a null pointer is undefined, so a missing name or description is
// written as empty text.
const char* TextOf(const char* text) { return text != nullptr ? text : ""; }

std::string Number(uint64_t value) { return std::to_string(value); }

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, which then simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would otherwise wrap around and substr would
  // throw.
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// The name between a fixed head and tail, when it has both.
bool Between(std::string_view name, std::string_view head,
             std::string_view tail, std::string_view* inside) {
  // The length test keeps head and tail from sharing characters: "COMP_ENTRY" has 10, while
  // "COMP_" and "_ENTRY" need 11, so it is refused although it starts and ends with them.
  if (name.size() < head.size() + tail.size() || !StartsWith(name, head) ||
      !EndsWith(name, tail)) {
    return false;
  }
  *inside = name.substr(head.size(), name.size() - head.size() - tail.size());
  return true;
}

// The digits of an Id as the writers print it (no leading zero), read from
// the front of `text`; the rest is left in `text`.
bool TakeId(std::string_view* text, uint32_t* id) {
  size_t n = 0;
  uint64_t value = 0;
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit value. An eleventh digit
  // stays in the text, and 4294967296 is caught by the range test below.
  while (n < text->size() && n < 10 && (*text)[n] >= '0' && (*text)[n] <= '9') {
    value = value * 10 + static_cast<uint32_t>((*text)[n] - '0');
    ++n;
  }
  // "0" is an Id but "02" is not, because Number prints no leading zeros and each Id has just one
  // spelling. On failure neither the text nor *id has been touched.
  if (n == 0 || (n > 1 && (*text)[0] == '0') || value > UINT32_MAX) {
    return false;
  }
  *id = static_cast<uint32_t>(value);
  text->remove_prefix(n);
  return true;
}

constexpr std::string_view kTradeEntryHead = "M";
constexpr std::string_view kEntryTail = "_ENTRY";
constexpr std::string_view kComponentEntryHead = "COMP_";
constexpr std::string_view kInlineHead = "INLINE_";
constexpr std::string_view kNodeMark = "_NODE";
constexpr std::string_view kImplTail = "_IMPL";

std::string TradeOwner(const Trade& trade) {
  return "Trade(" + std::string(TextOf(trade.Name)) + ":" +
         TextOf(trade.Desp) + ")";
}

}  // namespace

std::string TradeLabel(const char* name) {
  return "Trade(" + std::string(TextOf(name)) + ")";
}

std::string ComponentLabel(const char* refImpl) {
  return "Component(" + std::string(TextOf(refImpl)) + ")";
}

std::string PyFunctionLabel(const char* name) {
  return "PyFunction " + std::string(TextOf(name));
}

std::string StepLabel(const std::string& trade, uint32_t step) {
  return trade + ".Step[" + Number(step) + "]";
}

std::string NodeLabel(const std::string& owner, uint32_t node) {
  return owner + ".Node[" + Number(node) + "]";
}

std::string UserCodeLabel(const std::string& node, bool debugCode,
                          uint32_t index) {
  return node + (debugCode ? ".Code[" : ".InArg[") + Number(index) + "]";
}

std::string TradeId(size_t number) { return "t" + Number(number); }

std::string ComponentId(size_t number) { return "c" + Number(number); }

std::string StepId(const std::string& trade, uint32_t step) {
  return trade + "_s" + Number(step);
}

std::string NodeId(const std::string& owner, uint32_t node) {
  return owner + "_n" + Number(node);
}

// Names are built without a length limit, so a long trade name gives the
// same text where a function is defined and where it is called.
std::string TradeEntryName(const char* trade) {
  return std::string(kTradeEntryHead) + TextOf(trade) + std::string(kEntryTail);
}

std::string TradeEntryName(const Trade& trade) {
  return TradeEntryName(trade.Name);
}

// The name carries the step's Id, not its Index, and SplitStepPart reads that Id back.
std::string StepFunctionName(const Trade& trade, const Step& step) {
  return "T" + std::string(TextOf(trade.Name)) +
         std::string(identity_detail::kStepMark) + Number(step.Id) +
         std::string(kImplTail);
}

// Ends in "_NODE" with no number, so NodeFunctionName only has to append the Id, for steps and
// components alike.
std::string StepNodePrefix(const Trade& trade, const Step& step) {
  return "T" + std::string(TextOf(trade.Name)) +
         std::string(identity_detail::kStepMark) + Number(step.Id) +
         std::string(kNodeMark);
}

std::string ComponentNodePrefix(const Component& component) {
  return std::string(TextOf(component.UniqueName)) + "_" +
         TextOf(component.RefImpl) + std::string(kNodeMark);
}

std::string NodeFunctionName(const std::string& prefix, uint32_t node) {
  return prefix + Number(node);
}

std::string ComponentEntryName(const char* refImpl) {
  return std::string(kComponentEntryHead) + TextOf(refImpl) +
         std::string(kEntryTail);
}

std::string ComponentEntryName(const Component& component) {
  return ComponentEntryName(component.RefImpl);
}

std::string InlineFunctionName(const char* name) {
  return std::string(kInlineHead) + TextOf(name);
}

std::string TargetText(const char* module, const char* method) {
  if (module == nullptr) return TextOf(method);
  return std::string(module) + "." + TextOf(method);
}

// Only the first `count` pieces belong to the name; the rest of the array stays empty.
std::string NamePieces::Joined() const {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(piece[i]);
  return text;
}

// The pieces point at the caller's strings without copying them, so module and method must outlive
// the result.
NamePieces ImportedNamePieces(const char* module, const char* method) {
  if (module == nullptr) return {{TextOf(method)}, 1};
  return {{module, "_", TextOf(method)}, 3};
}

NamePieces ImportTargetPieces(const char* module, const char* method,
                              bool componentEntry) {
  // The last three pieces spell the same name as ComponentEntryName. If the two drift apart, the
  // import no longer names the entry that function names.
  if (componentEntry) {
    return {{TextOf(module), ".", kComponentEntryHead, TextOf(method),
             kEntryTail},
            5};
  }
  return {{TextOf(module), ".", TextOf(method)}, 3};
}

std::string ImportedName(const char* module, const char* method) {
  return ImportedNamePieces(module, method).Joined();
}

std::string ImportTarget(const char* module, const char* method,
                         bool componentEntry) {
  return ImportTargetPieces(module, method, componentEntry).Joined();
}

// A step's arg and type texts both name the trade alone; only the logic text adds the step. The
// values are given in the order of the struct's fields: logic, arg, type.
ScriptOwnerTexts ScriptOwnersOf(const Trade& trade, const Step& step) {
  const std::string owner = TradeOwner(trade);
  return {owner + ".Step[" + Number(step.Id) + "]", owner, owner};
}

ScriptOwnerTexts ScriptOwnersOf(const Component& component) {
  const std::string id = Number(component.Id);
  return {"Component[" + id + "]", "Component(" + id + ")",
          "Component(" + std::string(TextOf(component.RefImpl)) + ":" +
              TextOf(component.Desp) + ")"};
}

bool SplitInlineFunctionName(std::string_view name,
                             std::string_view* function) {
  // An empty tail matches the end of any name, so the head alone decides.
  return Between(name, kInlineHead, "", function);
}

bool SplitTradeEntryName(std::string_view name, std::string_view* trade) {
  return Between(name, kTradeEntryHead, kEntryTail, trade);
}

bool SplitComponentEntryName(std::string_view name,
                             std::string_view* refImpl) {
  return Between(name, kComponentEntryHead, kEntryTail, refImpl);
}

// Reads "2_NODE30" as step 2, then leaves "_NODE30" to SplitNodePart, which gives node 30. *step
// may already be set when the result is false.
bool SplitStepPart(std::string_view rest, uint32_t* step, uint32_t* node) {
  if (!TakeId(&rest, step)) return false;
  if (rest == kImplTail) {
    *node = UINT32_MAX;
    return true;
  }
  return SplitNodePart(rest, node);
}

bool SplitNodePart(std::string_view rest, uint32_t* node) {
  if (!StartsWith(rest, kNodeMark)) return false;
  rest.remove_prefix(kNodeMark.size());
  // The Id must be the last thing in the name: "_NODE3x" yields 3 but leaves "x" and is refused.
  return TakeId(&rest, node) && rest.empty();
}

bool SplitUniqueName(std::string_view name, std::string_view* unique,
                     std::string_view* rest) {
  // The first '_' is the right cut because a RefImpl may hold more of them: "F1A2_My_Part_NODE1"
  // gives "F1A2" and "My_Part_NODE1".
  const size_t cut = name.find('_');
  if (cut == std::string_view::npos) return false;
  *unique = name.substr(0, cut);
  *rest = name.substr(cut + 1);
  return true;
}

}  // namespace zemc
