/*
 * Runs zemdoc on the process's arguments; an exception that escapes is reported on stderr and
 * gives exit status 3.
 */
#include <cstdio>
#include <exception>

#include "edit/zemdoc.h"

int main(int argc, char** argv) {
  try {
    return zemc::RunZemdoc(argc, argv, stdout, stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zemdoc: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "zemdoc: internal failure\n");
  }
  return zemc::kZemdocFileFailed;
}
