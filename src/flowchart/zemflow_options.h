// The command line of zemflow.
#ifndef ZEMC_FLOWCHART_ZEMFLOW_OPTIONS_H_
#define ZEMC_FLOWCHART_ZEMFLOW_OPTIONS_H_

#include <string>
#include <vector>

namespace zemc {

constexpr char kZemflowUsage[] =
    "usage: zemflow DOCUMENT [-o OUT] [--trade NAME | --component NAME] [-vt]\n"
    "\n"
    "Draws the flow of every trade of a Project document, or of every\n"
    "component of a Package document.\n"
    "\n"
    "  -o OUT            the file to write; its extension chooses the format:\n"
    "                    .html  a page of every diagram with its findings\n"
    "                           (the default: DOCUMENT with .html)\n"
    "                    .svg   one diagram (the one named, else the first)\n"
    "                    .dot   Graphviz text of every diagram\n"
    "  --trade NAME      only the trade NAME\n"
    "  --component NAME  only the component NAME\n"
    "  -vt               virtual mode: mark the nodes that run debug stubs\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 written, 1 the document cannot be read or the output\n"
    "cannot be written, 2 a bad command line.\n";

enum class OutputFormat { kHtml, kSvg, kDot };

struct FlowOptions {
  std::string document;
  std::string output;
  OutputFormat format = OutputFormat::kHtml;
  std::string trade;
  std::string component;
  bool virtualMode = false;
  bool help = false;
};

// The words after the program name. Returns what is wrong with them, or
// "" when they make a command.
std::string ParseZemflowOptions(const std::vector<std::string>& words,
                                FlowOptions* options);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_ZEMFLOW_OPTIONS_H_
