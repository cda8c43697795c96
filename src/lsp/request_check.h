// zemls --check: every request the server answers, at every element of a
// document, in one process, so that a document that crashes the server or
// makes it fail a request is found without an editor.
#ifndef ZEMC_LSP_REQUEST_CHECK_H_
#define ZEMC_LSP_REQUEST_CHECK_H_

#include <cstdio>

namespace zemc {

// Prints one line per failed request and a summary to `out`; 0 when every
// request was answered, 1 when one failed, 2 when the file cannot be read.
int CheckRequests(const char* path, FILE* out);

}  // namespace zemc

#endif  // ZEMC_LSP_REQUEST_CHECK_H_
