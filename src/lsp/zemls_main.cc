// zemls: the language server of zemc's documents, on standard input and
// output; `zemls --check FILE` runs every request at every element of one.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "lsp/request_check.h"
#include "lsp/transport.h"

namespace {

constexpr const char* kUsage =
    "usage: zemls            serve the Language Server Protocol on standard "
    "input and output\n"
    "       zemls --check FILE...   run every request at every element of each FILE\n"
    "       zemls --version\n";

int Run(int argc, char** argv) {
  if (argc == 1) {
    // A client that goes away mid-answer ends the server, never a signal.
    signal(SIGPIPE, SIG_IGN);
    return zemc::Serve(STDIN_FILENO, STDOUT_FILENO);
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("zemls 1.0");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--check") == 0) {
    int status = 0;
    for (int i = 2; i < argc; ++i) {
      const int checked = zemc::CheckRequests(argv[i], stdout);
      if (checked > status) status = checked;
    }
    return status;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zemls: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "zemls: an unexpected failure\n");
  }
  return 3;
}
