// An element named as the compiler's lines name it, so that a user can
// take the label from a warning: Trade(T), Trade(T).Step[2],
// Trade(T).Step[2].Node[7], PyFunction(F) or PyFunction F, Component(C),
// Component(C).Node[3].
#ifndef ZEMC_EDIT_ELEMENT_REF_H_
#define ZEMC_EDIT_ELEMENT_REF_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zemc {

struct ElementRef {
  enum class Kind { kTrade, kStep, kNode, kPyFunction, kComponent };
  Kind kind = Kind::kTrade;
  std::string owner;   // the trade's, function's or component's name
  int64_t step = -1;   // -1: none
  int64_t node = -1;   // -1: none
  std::string label;   // as given
};

// The element's label as the compiler's lines print it.
std::string ElementLabel(const ElementRef& ref);

// An Id written as digits only (at most nine), or -1.
int64_t ParseId(std::string_view text);

// False, with `*why`, for a text of no such form.
bool ParseElementRef(std::string_view text, ElementRef* ref, std::string* why);

}  // namespace zemc

#endif  // ZEMC_EDIT_ELEMENT_REF_H_
