/*
 * Turns the written form of a document element, such as Trade(T).Step[3].Node[7], into an
 * ElementRef, and a reference into the label the identity module gives it. ParseElementRef reads
 * from left to right through TakeOwner and TakeIndex, which cut what they matched off the front of
 * a shared view and leave it alone when they fail. ElementLabel goes the other way and relies on a
 * negative step to tell a component's node from a step's.
 */
#include "edit/element_ref.h"

#include "model/identity.h"

namespace zemc {
namespace {

// Reads "Word(name)" from the front of `text`.
bool TakeOwner(std::string_view* text, std::string_view word,
               std::string* owner) {
  if (text->substr(0, word.size() + 1) != std::string(word) + "(") {
    return false;
  }
  // The name ends at the first ')', so it cannot contain one, and an empty name is refused.
  const size_t close = text->find(')', word.size() + 1);
  if (close == std::string_view::npos || close == word.size() + 1) {
    return false;
  }
  *owner = std::string(text->substr(word.size() + 1, close - word.size() - 1));
  text->remove_prefix(close + 1);
  return true;
}

// Reads ".Word[n]" from the front of `text`.
bool TakeIndex(std::string_view* text, std::string_view word, int64_t* n) {
  const std::string head = "." + std::string(word) + "[";
  if (text->substr(0, head.size()) != head) return false;
  size_t i = head.size();
  int64_t value = 0;
  const size_t digits = i;
  // At most nine digits are read, so the value stays below 1000000000 and fits the uint32_t that
  // ElementLabel casts to. A tenth digit stops the loop where ']' is expected, and the index is
  // refused.
  while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9' &&
         i - digits < 9) {
    value = value * 10 + ((*text)[i] - '0');
    ++i;
  }
  if (i == digits || i >= text->size() || (*text)[i] != ']') return false;
  *n = value;
  text->remove_prefix(i + 1);
  return true;
}

}  // namespace

std::string ElementLabel(const ElementRef& ref) {
  const char* owner = ref.owner.c_str();
  const auto id = [](int64_t n) { return static_cast<uint32_t>(n); };
  switch (ref.kind) {
    case ElementRef::Kind::kTrade: return TradeLabel(owner);
    case ElementRef::Kind::kStep: return StepLabel(TradeLabel(owner), id(ref.step));
    case ElementRef::Kind::kNode:
      // A negative step means the owner is a component, whose nodes belong to no step.
      return NodeLabel(ref.step < 0 ? ComponentLabel(owner)
                                    : StepLabel(TradeLabel(owner), id(ref.step)),
                       id(ref.node));
    case ElementRef::Kind::kPyFunction: return PyFunctionLabel(owner);
    case ElementRef::Kind::kComponent: return ComponentLabel(owner);
  }
  return ref.owner;
}

// Returns -1 for anything but one to nine decimal digits; 0 is a valid id, and "042" gives 42.
int64_t ParseId(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Fills the reference as it reads, so after false it may be half set: Trade(T).Step[x] leaves kind
// kTrade and owner T. For a component's node, step is not written here and has to be negative on
// entry.
bool ParseElementRef(std::string_view text, ElementRef* ref,
                     std::string* why) {
  ref->label = std::string(text);
  std::string_view rest = text;
  if (TakeOwner(&rest, "PyFunction", &ref->owner) && rest.empty()) {
    ref->kind = ElementRef::Kind::kPyFunction;
    return true;
  }
  // As the compiler's lines name a function: "PyFunction Check".
  constexpr std::string_view kFunction = "PyFunction ";
  // Everything after the blank is taken as the name, with no closing sign to look for.
  if (text.substr(0, kFunction.size()) == kFunction &&
      text.size() > kFunction.size()) {
    ref->kind = ElementRef::Kind::kPyFunction;
    ref->owner = std::string(text.substr(kFunction.size()));
    return true;
  }
  if (TakeOwner(&rest, "Component", &ref->owner)) {
    ref->kind = ElementRef::Kind::kComponent;
    if (rest.empty()) return true;
    if (TakeIndex(&rest, "Node", &ref->node) && rest.empty()) {
      ref->kind = ElementRef::Kind::kNode;
      return true;
    }
  } else if (TakeOwner(&rest, "Trade", &ref->owner)) {
    // The kind deepens with each part read: Trade(T).Step[3].Node[7] passes through kTrade and
    // kStep with step 3, and ends as kNode with node 7.
    ref->kind = ElementRef::Kind::kTrade;
    if (rest.empty()) return true;
    if (TakeIndex(&rest, "Step", &ref->step)) {
      ref->kind = ElementRef::Kind::kStep;
      if (rest.empty()) return true;
      if (TakeIndex(&rest, "Node", &ref->node) && rest.empty()) {
        ref->kind = ElementRef::Kind::kNode;
        return true;
      }
    }
  }
  *why = std::string(text) +
         ": not an element (Trade(T), Trade(T).Step[n], "
         "Trade(T).Step[n].Node[m], PyFunction(F), Component(C), "
         "Component(C).Node[m])";
  return false;
}

}  // namespace zemc
