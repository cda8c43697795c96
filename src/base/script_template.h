// Script templates typed by their placeholders.
//
// A template's type lists the kinds of its placeholders in order: 's' for
// %s (text), 'u' for %u (uint32_t), 'd' for %d (int32_t). The stream's
// Write takes the template and its values and refuses to compile when they
// differ in number or a value does not fit its placeholder, so a template
// and the call that fills it cannot drift apart. The texts are checked
// against the type as well, when the constant is built.
//
// A template holds one text per script flavour; most have the same text
// in both.
#ifndef ZEMC_BASE_SCRIPT_TEMPLATE_H_
#define ZEMC_BASE_SCRIPT_TEMPLATE_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/script_flavour.h"

namespace zemc {

// A document text that lands inside a Python string literal (InString) or
// a ''' block (InComment): the stream escapes it while copying, so the
// literal's value is the text and the block ends where the template ends
// it. Only a %s placeholder takes them.
struct StringText {
  const char* text;
};
struct CommentText {
  const char* text;
};
constexpr StringText InString(const char* text) { return StringText{text}; }
constexpr CommentText InComment(const char* text) { return CommentText{text}; }

namespace template_detail {

constexpr bool IsPlaceholderKind(char c) {
  return c == 's' || c == 'u' || c == 'd';
}

// True when the placeholders of `text`, in order, are exactly `kinds`. %%
// is a percent sign and any other % is text, as the stream reads them.
constexpr bool PlaceholdersAre(const char* text, const char* kinds) {
  if (text == nullptr) return false;
  const char* kind = kinds;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    if (!IsPlaceholderKind(p[1])) continue;
    if (*kind != p[1]) return false;
    ++kind;
    ++p;
  }
  return *kind == '\0';
}

}  // namespace template_detail

template <char... Kinds>
class Template {
 public:
  constexpr explicit Template(const char* text) : Template(text, text) {}
  // A text that does not match the placeholder kinds stops the build: the
  // constants are built at compile time, where a throw cannot be evaluated.
  constexpr Template(const char* python2, const char* python3)
      : text_{python2, python3} {
    if (!template_detail::PlaceholdersAre(python2, kKinds) ||
        !template_detail::PlaceholdersAre(python3, kKinds)) {
      throw "template text and placeholder kinds differ";
    }
  }

  constexpr const char* Text(ScriptFlavour flavour) const {
    return text_[static_cast<int>(flavour)];
  }

 private:
  static constexpr char kKinds[] = {Kinds..., '\0'};
  const char* text_[kScriptFlavours];
};

// A template without placeholders is a fixed text; it may also fill a %s
// of another template, in the same flavour.
using FixedText = Template<>;
inline constexpr FixedText kEmptyText("");

// Whether a value of type A may fill a placeholder of the kind.
template <char Kind, class A>
struct FitsPlaceholder : std::false_type {};
template <class A>
struct FitsPlaceholder<'s', A>
    : std::bool_constant<
          std::is_same_v<A, const char*> || std::is_same_v<A, char*> ||
          std::is_same_v<A, StringText> || std::is_same_v<A, CommentText> ||
          std::is_same_v<A, FixedText>> {};
template <>
struct FitsPlaceholder<'u', uint32_t> : std::true_type {};
template <>
struct FitsPlaceholder<'d', int32_t> : std::true_type {};

// Whether the values fill the template: as many as it has placeholders,
// each of a fitting type (arrays count as the pointers they decay to).
template <class T, class... A>
struct FillsTemplate : std::false_type {};
template <char... Kinds, class... A>
struct FillsTemplate<Template<Kinds...>, A...> {
  static constexpr bool Check() {
    if constexpr (sizeof...(Kinds) != sizeof...(A)) {
      return false;
    } else {
      return (FitsPlaceholder<Kinds, std::decay_t<A>>::value && ...);
    }
  }
  static constexpr bool value = Check();
};

}  // namespace zemc

#endif  // ZEMC_BASE_SCRIPT_TEMPLATE_H_
