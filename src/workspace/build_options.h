// zembuild's command line:
//   zembuild [-vt] [-p3] [-w WARNINGS] [-j N] [-B] [-o OUTDIR] DOCUMENT...
// Options may be grouped (-Bj2) and take their argument attached or as the
// next word, whatever that word begins with; the first word that is not an
// option, or "--", ends them.
#ifndef ZEMC_WORKSPACE_BUILD_OPTIONS_H_
#define ZEMC_WORKSPACE_BUILD_OPTIONS_H_

#include <string>
#include <vector>

namespace zemc {

struct BuildOptions {
  // The words each zemc gets besides its mode and paths, in the order
  // given: they are also what the state file records of a script's options.
  std::vector<std::string> zemcWords;
  bool warningsGiven = false;
  unsigned jobs = 0;  // 0: one per processor
  bool rebuild = false;
  std::string outdir;  // "" writes each script beside its document
  std::vector<std::string> documents;
};

// Fills `options`; "" when the line can be used, else why not (the text
// that follows "zembuild: ").
std::string ParseBuildOptions(int argc, const char* const* argv,
                              BuildOptions* options);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_BUILD_OPTIONS_H_
