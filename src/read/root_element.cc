/*
 * Finds the name of a document's root element by stepping over what may stand before it, without a
 * full parse. RootElementOf loads a file and hands its text to RootElementName, which moves its
 * position past one skipped piece at a time until it meets a start tag or gives up.
 */
#include "read/root_element.h"

#include "base/source_buffer.h"

namespace zemc {

std::string RootElementName(std::string_view text) {
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (;;) {
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos || text[at] != '<' ||
        at + 1 >= text.size()) {
      return "";
    }
    size_t after = std::string_view::npos;
    if (text[at + 1] == '?') {
      after = text.find("?>", at + 2);
      if (after != std::string_view::npos) after += 2;
    } else if (text.compare(at, 4, "<!--") == 0) {
      after = text.find("-->", at + 4);
      if (after != std::string_view::npos) after += 3;
    } else if (text[at + 1] == '!') {
      // A DOCTYPE's internal subset holds '>' of its own, inside brackets.
      int depth = 0;
      for (size_t i = at + 2; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']') --depth;
        if (text[i] == '>' && depth <= 0) {
          after = i + 1;
          break;
        }
      }
    } else {
      // For "<Project>" at 0 the end is 8, so 8 - 0 - 1 = 7 characters are taken.
      const size_t end = text.find_first_of(" \t\r\n/>", at + 1);
      return std::string(text.substr(at + 1, end == std::string_view::npos
                                                 ? std::string_view::npos
                                                 : end - at - 1));
    }
    if (after == std::string_view::npos) return "";
    at = after;
  }
}

std::string RootElementOf(const char* path) {
  SourceBuffer source = {};
  source.size = sizeof source;
  if (LoadSource(&source, path) != 0) return "";
  // The name is copied out before the release, since the view points into the source's text.
  std::string root =
      RootElementName(std::string_view(source.text, source.length));
  ReleaseSource(&source);
  return root;
}

}  // namespace zemc
