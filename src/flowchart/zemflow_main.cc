// Process entry of zemflow; see flowchart/zemflow.h.
#include <cstdio>
#include <string>
#include <vector>

#include "flowchart/zemflow.h"

int main(int argc, char** argv) {
  try {
    return zemc::RunZemflow(std::vector<std::string>(argv + 1, argv + argc));
  } catch (...) {
    // Out of memory on a huge document, most likely; nothing was written.
    std::fputs("zemflow: failed: out of memory\n", stderr);
    return 1;
  }
}
