// Document texts on their way into SVG and HTML: escaped for markup, and
// long descriptions broken into lines a box can hold.
#ifndef ZEMC_FLOWCHART_DISPLAY_TEXT_H_
#define ZEMC_FLOWCHART_DISPLAY_TEXT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace zemc {

// UTF-8 text as XML and HTML character data or attribute value: the five
// markup characters become references, and control characters, which XML
// cannot hold, become spaces.
std::string EscapeMarkup(const std::string& text);

// UTF-8 text in lines of at most `columns` columns, a wide (CJK) character
// counting two; a line breaks after its last space when it has one. Blanks
// are collapsed. Never splits a character.
std::vector<std::string> WrapText(const std::string& text, size_t columns);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_DISPLAY_TEXT_H_
