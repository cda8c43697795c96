#include "lsp/message_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zemc {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool NameIs(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (Lower(name[i]) != wanted[i]) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' ||
                           text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// A decimal length; false for anything else, or more than `limit`
// (reported as `*tooLong`, so that the content can be skipped).
bool ParseLength(std::string_view text, size_t limit, size_t* length,
                 bool* tooLong) {
  if (text.empty() || text.size() > 19) {
    *tooLong = !text.empty() &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    *length = SIZE_MAX;
    return false;
  }
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  *length = static_cast<size_t>(value);
  *tooLong = value > limit;
  return !*tooLong;
}

}  // namespace

void MessageReader::Feed(const char* bytes, size_t length) {
  if (skipping_ > 0) {
    const size_t dropped = std::min(skipping_, length);
    skipping_ -= dropped;
    bytes += dropped;
    length -= dropped;
  }
  buffer_.append(bytes, length);
}

void MessageReader::Compact() {
  if (start_ == 0) return;
  // Moving the rest down only once most of the buffer is spent keeps the
  // cost of a long stream of messages linear.
  if (start_ >= buffer_.size()) {
    // A document's text can make the buffer large once; it is not kept.
    if (buffer_.capacity() > kKeptCapacity) {
      std::string().swap(buffer_);
    } else {
      buffer_.clear();
    }
    start_ = 0;
  } else if (start_ > buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

MessageReader::Status MessageReader::ReadHeader(std::string* why) {
  const std::string_view rest(buffer_.data() + start_, buffer_.size() - start_);
  // The header ends at the first empty line; a client that ends its lines
  // with LF alone is taken too.
  size_t end = std::string_view::npos;
  size_t bodyAt = 0;
  for (size_t i = 0; i < rest.size() && i <= kMaxHeader; ++i) {
    if (rest[i] != '\n') continue;
    if (i + 1 < rest.size() && rest[i + 1] == '\n') {
      end = i;
      bodyAt = i + 2;
      break;
    }
    if (i + 2 < rest.size() && rest[i + 1] == '\r' && rest[i + 2] == '\n') {
      end = i;
      bodyAt = i + 3;
      break;
    }
  }
  if (end == std::string_view::npos) {
    if (rest.size() <= kMaxHeader) return Status::kNeedMore;
    // No end of header within the bound: drop what was read so far.
    start_ = buffer_.size();
    *why = "a message header longer than " + std::to_string(kMaxHeader) +
           " bytes";
    return Status::kMalformed;
  }
  const std::string_view header = rest.substr(0, end);
  start_ += bodyAt;
  bool haveLength = false;
  bool tooLong = false;
  size_t length = 0;
  size_t lineStart = 0;
  while (lineStart <= header.size()) {
    size_t lineEnd = header.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = header.size();
    const std::string_view line = header.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (Trim(line).empty()) continue;
      *why = "a header line without a colon";
      return Status::kMalformed;
    }
    if (!NameIs(Trim(line.substr(0, colon)), "content-length")) continue;
    haveLength =
        ParseLength(Trim(line.substr(colon + 1)), maxContent_, &length, &tooLong);
    if (!haveLength) break;
  }
  if (tooLong) {
    // The content is dropped as it arrives, never held.
    const size_t held = buffer_.size() - start_;
    const size_t dropped = std::min(held, length);
    start_ += dropped;
    skipping_ = length - dropped;
    *why = "a message longer than " + std::to_string(maxContent_) + " bytes";
    return Status::kMalformed;
  }
  if (!haveLength) {
    *why = "a message header without a valid Content-Length";
    return Status::kMalformed;
  }
  inContent_ = true;
  contentLength_ = length;
  return Status::kMessage;
}

MessageReader::Status MessageReader::Next(std::string* content) {
  if (!inContent_) {
    const Status header = ReadHeader(content);
    if (header != Status::kMessage) {
      Compact();
      return header;
    }
  }
  if (buffer_.size() - start_ < contentLength_) return Status::kNeedMore;
  content->assign(buffer_, start_, contentLength_);
  start_ += contentLength_;
  inContent_ = false;
  Compact();
  return Status::kMessage;
}

}  // namespace zemc
