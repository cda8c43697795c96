/*
 * Copies the text between %s marks and puts the next value at each one; a mark with no value left
 * becomes nothing, and surplus values are ignored.
 */
#include "workspace/build_messages.h"

namespace zemc {

std::string Text(std::string_view format,
                 std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (;;) {
    const size_t mark = format.find("%s");
    text.append(format.substr(0, mark));
    if (mark == std::string_view::npos) return text;
    if (value != values.end()) text.append(*value++);
    format.remove_prefix(mark + 2);
  }
}

}  // namespace zemc
