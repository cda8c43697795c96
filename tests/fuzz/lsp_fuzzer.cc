// The language server's reader and dispatch under libFuzzer: the input is
// what an editor sends on standard input, cut into reads whose sizes the
// first byte chooses. Every message the reader frames goes to the server,
// which must answer or stay silent, never crash or hang. The same entry
// replays files in the normal build (lsp_replay), as a test.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lsp/message_reader.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  // A small bound keeps the fuzzer from spending its time on big buffers.
  zemc::MessageReader reader(size_t{1} << 20);
  zemc::Server server([](const std::string&) {});
  std::string content;
  for (size_t at = 0; at < size && !server.exited(); at += piece) {
    const size_t length = size - at < piece ? size - at : piece;
    reader.Feed(reinterpret_cast<const char*>(data) + at, length);
    zemc::MessageReader::Status status;
    while ((status = reader.Next(&content)) !=
           zemc::MessageReader::Status::kNeedMore) {
      if (status == zemc::MessageReader::Status::kMessage) {
        server.Handle(content);
      } else {
        server.Malformed(content);
      }
    }
    server.Idle();
  }
  return 0;
}
