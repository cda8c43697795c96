// The framing of the protocol: each message is a header of
// "Name: value" lines ended by an empty line, then exactly Content-Length
// bytes of JSON. The reader takes bytes as they arrive and hands out whole
// messages; it never waits itself, so the caller decides how long to wait
// for the editor, and a test or a fuzzer feeds it from memory.
#ifndef ZEMC_LSP_MESSAGE_READER_H_
#define ZEMC_LSP_MESSAGE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace zemc {

class MessageReader {
 public:
  // A header longer than this, or a message whose content is longer than
  // `maxContent`, is malformed: the reader never holds more than that.
  static constexpr size_t kMaxHeader = 8192;
  static constexpr size_t kDefaultMaxContent = size_t{256} << 20;
  static constexpr size_t kKeptCapacity = size_t{1} << 20;

  explicit MessageReader(size_t maxContent = kDefaultMaxContent)
      : maxContent_(maxContent) {}

  enum class Status {
    kNeedMore,   // no whole message buffered yet
    kMessage,    // *content holds one message's JSON
    kMalformed,  // a header that cannot be read, skipped; *content says why
  };

  void Feed(const char* bytes, size_t length);
  Status Next(std::string* content);
  // Whether bytes are buffered that Next has not yet handed out.
  bool HasBuffered() const { return start_ < buffer_.size(); }

 private:
  Status ReadHeader(std::string* why);
  void Compact();

  size_t maxContent_;
  std::string buffer_;
  size_t start_ = 0;          // first byte not yet handed out
  bool inContent_ = false;    // the header was read; content follows
  size_t contentLength_ = 0;
  size_t skipping_ = 0;       // bytes of an oversized content still to drop
};

}  // namespace zemc

#endif  // ZEMC_LSP_MESSAGE_READER_H_
