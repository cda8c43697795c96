// The zemflow tool: read a document, choose its diagrams, draw them in the
// format the output's name asks for, and write them.
#ifndef ZEMC_FLOWCHART_ZEMFLOW_H_
#define ZEMC_FLOWCHART_ZEMFLOW_H_

#include <string>
#include <vector>

namespace zemc {

// The exit status: 0 written, 1 the document cannot be read or the output
// not written, 2 a bad command line. Messages go to standard error, the
// usage text of -h to standard output.
int RunZemflow(const std::vector<std::string>& words);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_ZEMFLOW_H_
