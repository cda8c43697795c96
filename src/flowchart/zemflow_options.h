// The command line of zemflow.
#ifndef ZEMC_FLOWCHART_ZEMFLOW_OPTIONS_H_
#define ZEMC_FLOWCHART_ZEMFLOW_OPTIONS_H_

#include <string>
#include <vector>

#include "base/script_flavour.h"

namespace zemc {

constexpr char kZemflowUsage[] =
    "usage: zemflow DOCUMENT [-o OUT] [--format FORMAT]\n"
    "               [--trade NAME | --component NAME] [--package DOC]\n"
    "               [--coverage FILE] [-vt] [-p3]\n"
    "\n"
    "Draws the flow of every trade of a Project document, or of every\n"
    "component of a Package document.\n"
    "\n"
    "  -o OUT            the file to write, never DOCUMENT itself; - for\n"
    "                    standard output. Without --format its extension\n"
    "                    chooses the format:\n"
    "                    .html  a page of every diagram with its findings\n"
    "                           (the default: DOCUMENT with .html)\n"
    "                    .svg   one diagram (the one named, else the first)\n"
    "                    .dot   Graphviz text of every diagram\n"
    "  -o DIR/           a directory (ending in / or already there): an\n"
    "                    index.html and a page per trade or component\n"
    "                    (t1.html, ...), or with --format svg or dot a\n"
    "                    file per diagram (t1.svg, ...)\n"
    "  --format FORMAT   html, svg, dot, or text: one line per trade, step\n"
    "                    and node, for diffs (standard output unless -o),\n"
    "                    or json: the document's model with the places and\n"
    "                    function names of its elements, for programs\n"
    "                    (standard output unless -o)\n"
    "  --trade NAME      only the trade NAME\n"
    "  --component NAME  only the component NAME\n"
    "  --package DOC     the Package document whose components the\n"
    "                    trades call: the page links each call to the\n"
    "                    component on DOC's page (DOC with .html)\n"
    "  --coverage FILE   paint the coverage that zemtest --coverage wrote\n"
    "                    to FILE: boxes, steps and jumps the tests took in\n"
    "                    green with how many times, the others in red, each\n"
    "                    diagram headed by its steps, nodes and jumps\n"
    "                    reached\n"
    "  -vt               virtual mode: mark the nodes that run debug stubs\n"
    "  -p3               read the document as zemc -p3 does: Python 3's\n"
    "                    keywords refused as names, the user's Python\n"
    "                    checked for what Python 3 reads otherwise (-p2 or\n"
    "                    none: as for Python 2.7)\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 written, 1 the document cannot be read or the output\n"
    "cannot be written, 2 a bad command line, an OUT that is DOCUMENT,\n"
    "DOC or FILE, or a coverage FILE that cannot be used.\n";

enum class OutputFormat { kHtml, kSvg, kDot, kText, kJson };

// The OUT that stands for standard output.
constexpr char kStandardOutput[] = "-";

struct FlowOptions {
  std::string document;
  std::string output;  // kStandardOutput, or a path
  bool directory = false;  // output names a directory to write files into
  OutputFormat format = OutputFormat::kHtml;
  std::string formatName;  // as --format gave it, "" without
  std::string trade;
  std::string component;
  std::string package;  // --package DOC
  std::string coverage;  // --coverage FILE
  bool allowVersions = false;  // --allow-versions: paint counts of any version
  bool virtualMode = false;
  ScriptFlavour flavour = ScriptFlavour::kPython2;  // -p, as zemc takes it
  bool help = false;
};

// `path` with `extension` (its dot included) for the extension of its
// last part: the default OUT of a document.
std::string WithExtension(const std::string& path,
                          const std::string& extension);

// The words after the program name. Returns what is wrong with them, or
// "" when they make a command.
std::string ParseZemflowOptions(const std::vector<std::string>& words,
                                FlowOptions* options);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_ZEMFLOW_OPTIONS_H_
