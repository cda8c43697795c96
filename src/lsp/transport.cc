/*
 * Carries messages between two file descriptors and a Server: complete messages already buffered
 * are handled before more input is read, and the loop ends on exit, at the end of the input or
 * when a write fails.
 */
#include "lsp/transport.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "lsp/message_reader.h"

namespace zemc {
namespace {

// write may take only part of the bytes, so the rest is offered again; a result of 0 counts as
// failure, or the loop could spin forever.
bool WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t wrote = write(fd, bytes, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

// Whether the input has bytes ready now.
bool InputWaiting(int fd) {
  pollfd in = {fd, POLLIN, 0};
  int ready;
  do {
    // The timeout of 0 makes this a look, not a wait.
    ready = poll(&in, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

bool WriteMessage(int fd, const std::string& content) {
  const std::string header =
      "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n";
  return WriteAll(fd, header.data(), header.size()) &&
         WriteAll(fd, content.data(), content.size());
}

int Serve(int in, int out) {
  // The sink cannot return a failure, so it leaves this flag for the loop to see.
  bool outputGone = false;
  Server server([&](const std::string& content) {
    if (!outputGone && !WriteMessage(out, content)) outputGone = true;
  });
  MessageReader reader;
  std::string content;
  char buffer[65536];
  while (!server.exited() && !outputGone) {
    const MessageReader::Status status = reader.Next(&content);
    if (status == MessageReader::Status::kMessage) {
      server.Handle(content);
      // One huge message would otherwise keep its memory for the whole session.
      if (content.capacity() > MessageReader::kKeptCapacity) {
        std::string().swap(content);
      }
      continue;
    }
    if (status == MessageReader::Status::kMalformed) {
      server.Malformed(content);
      continue;
    }
    // Nothing whole is buffered: the diagnostics still due go out before
    // the server waits for the editor, unless more is already on its way.
    if (!InputWaiting(in)) server.Idle();
    ssize_t got;
    do {
      got = read(in, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    // End of input and a read error end the loop alike; without a prior shutdown the status is 1.
    if (got <= 0) break;
    reader.Feed(buffer, static_cast<size_t>(got));
  }
  return server.exitStatus();
}

}  // namespace zemc
