// zemdoc: the edits of the edit engine for scripts and people without an
// editor. Each command reads its documents whole, computes one edit,
// checks it by compiling the result, and writes it whole.
#ifndef ZEMC_EDIT_ZEMDOC_H_
#define ZEMC_EDIT_ZEMDOC_H_

#include <cstdio>

namespace zemc {

// Exit statuses of zemdoc.
enum ZemdocStatus : int {
  kZemdocDone = 0,
  kZemdocRefused = 1,     // the edit would change what the flow does
  kZemdocUsage = 2,       // a command line zemdoc does not take
  kZemdocFileFailed = 3,  // a file could not be read or written
};

int RunZemdoc(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace zemc

#endif  // ZEMC_EDIT_ZEMDOC_H_
