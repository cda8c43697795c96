#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemc {
namespace {

using Status = MessageReader::Status;

struct Outcome {
  Status status;
  std::string content;
};

// Feeds the bytes in pieces of `piece` bytes and collects what comes out.
std::vector<Outcome> Read(const std::string& bytes, size_t piece,
                          size_t maxContent = 64) {
  MessageReader reader(maxContent);
  std::vector<Outcome> out;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    std::string content;
    Status status;
    while ((status = reader.Next(&content)) != Status::kNeedMore) {
      out.push_back({status, content});
    }
  }
  return out;
}

TEST(MessageReader, FramesMessagesHoweverTheBytesArrive) {
  const std::string two =
      "Content-Length: 2\r\n\r\n{}"
      "content-length:  3 \r\nContent-Type: application/vscode-jsonrpc; "
      "charset=utf-8\r\n\r\n[1]";
  for (size_t piece : {1, 2, 7, 1000}) {
    const std::vector<Outcome> out = Read(two, piece);
    ASSERT_EQ(2u, out.size()) << piece;
    EXPECT_EQ("{}", out[0].content);
    EXPECT_EQ("[1]", out[1].content);
  }
  // Lines ended by LF alone are taken too.
  const std::vector<Outcome> bare = Read("Content-Length: 1\n\n1", 3);
  ASSERT_EQ(1u, bare.size());
  EXPECT_EQ("1", bare[0].content);
}

TEST(MessageReader, MalformedHeadersAreSkippedAndReadingGoesOn) {
  const struct {
    const char* bytes;
    const char* why;
  } cases[] = {
      {"Content-Length: x\r\n\r\n", "without a valid Content-Length"},
      {"Content-Length: -1\r\n\r\n", "without a valid Content-Length"},
      {"Content-Type: a\r\n\r\n", "without a valid Content-Length"},
      {"garbage\r\n\r\n", "without a colon"},
  };
  for (const auto& each : cases) {
    const std::vector<Outcome> out =
        Read(std::string(each.bytes) + "Content-Length: 2\r\n\r\n{}", 5);
    ASSERT_EQ(2u, out.size()) << each.bytes;
    EXPECT_EQ(Status::kMalformed, out[0].status) << each.bytes;
    EXPECT_NE(std::string::npos, out[0].content.find(each.why)) << out[0].content;
    EXPECT_EQ(Status::kMessage, out[1].status);
    EXPECT_EQ("{}", out[1].content);
  }
}

TEST(MessageReader, NeverHoldsMoreThanItsBounds) {
  // A content over the limit is dropped as it arrives.
  const std::string big = "Content-Length: 100\r\n\r\n" + std::string(100, 'x') +
                          "Content-Length: 2\r\n\r\n{}";
  for (size_t piece : {1, 9, 4096}) {
    const std::vector<Outcome> out = Read(big, piece);
    ASSERT_EQ(2u, out.size()) << piece;
    EXPECT_EQ(Status::kMalformed, out[0].status);
    EXPECT_EQ("{}", out[1].content);
  }
  // A length beyond any size drops the rest of the stream, never more.
  const std::vector<Outcome> endlessContent =
      Read("Content-Length: 99999999999999999999999\r\n\r\n" + big, 7);
  ASSERT_EQ(1u, endlessContent.size());
  EXPECT_EQ(Status::kMalformed, endlessContent[0].status);
  // A header that never ends is given up at its bound.
  const std::vector<Outcome> endless =
      Read(std::string(MessageReader::kMaxHeader + 10, 'a'), 100);
  ASSERT_EQ(1u, endless.size());
  EXPECT_EQ(Status::kMalformed, endless[0].status);
}

}  // namespace
}  // namespace zemc
