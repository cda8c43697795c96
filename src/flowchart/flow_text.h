// A document as lines of text, for reviewing a change in version control:
// one line per trade, step and node with its fields and jumps, the Python
// of each function under it, so that one changed value is one changed line.
// What the compiler keeps of the document is written, nothing it ignores
// (the dates among them) and nothing that depends on when it ran. Texts
// are UTF-8, quoted, with control characters escaped so that no value
// spans two lines.
#ifndef ZEMC_FLOWCHART_FLOW_TEXT_H_
#define ZEMC_FLOWCHART_FLOW_TEXT_H_

#include <string>
#include <vector>

#include "flowchart/flow_document.h"
#include "model/package.h"
#include "model/project.h"

namespace zemc {

std::string HeadText(const Project& project);
std::string HeadText(const Package& package);
// The segment's line and its functions.
std::string GroupText(const Segment& segment);
// The trade's or component's lines, its error chains first.
std::string DiagramText(const Trade& trade,
                        const std::vector<ErrorChain>& errors);
std::string DiagramText(const Component& component,
                        const std::vector<ErrorChain>& errors);
// Each line of each chain, marked "! ", after `indent`.
std::string ErrorText(const std::vector<ErrorChain>& errors,
                      const std::string& indent);

// A text value as the lines write it: in double quotes, with '"', '\' and
// control characters escaped; "-" for a value the document does not have.
std::string Quoted(const char* gbk);
// A UTF-8 text with '"' and '\' escaped by a backslash, line feeds and tabs
// as \n and \t, and other control characters by `controlFormat` (a printf
// format of one unsigned number, at most seven characters out).
std::string Escaped(const std::string& utf8, const char* controlFormat);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_FLOW_TEXT_H_
