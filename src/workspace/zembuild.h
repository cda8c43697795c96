// zembuild: compiles many documents with zemc, for build rules and CI, and
// turns zemc's verdicts into one exit status. See zembuild(1).
#ifndef ZEMC_WORKSPACE_ZEMBUILD_H_
#define ZEMC_WORKSPACE_ZEMBUILD_H_

namespace zemc {

// Exit statuses.
constexpr int kBuildSucceeded = 0;
constexpr int kBuildFailed = 1;     // a document failed, or no zemc
constexpr int kBadCommandLine = 2;  // nothing compiled
constexpr int kSignalStatusBase = 128;

int RunZembuild(int argc, const char* const* argv);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_ZEMBUILD_H_
