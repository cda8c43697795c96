// Standard input and output as the protocol's channel: messages read with
// the framing reader, answers written whole with their header.
#ifndef ZEMC_LSP_TRANSPORT_H_
#define ZEMC_LSP_TRANSPORT_H_

#include <string>

#include "lsp/server.h"

namespace zemc {

// Writes one message with its header to `fd`; false once the other end
// is gone.
bool WriteMessage(int fd, const std::string& content);

// Serves the editor on `in` and `out` until exit or the end of the input;
// the exit status.
int Serve(int in, int out);

}  // namespace zemc

#endif  // ZEMC_LSP_TRANSPORT_H_
