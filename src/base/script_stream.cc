/*
 * Expands script templates into one large buffer and sends it to a file with write(2). The write
 * calls pass through Begin, which refuses a closed or failed stream, then append piece by piece;
 * text that does not fit takes the slow path, which flushes first. The failed flag is shared by
 * all of these steps and cleared only by Open, so Close also reports earlier failures. Line ends
 * are counted lazily, over the buffered bytes not yet counted.
 */
#include "base/script_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/huge_pages.h"
#include "base/python_text.h"

namespace zemc {
namespace {

// Writes every byte, retrying partial writes and interrupted calls. A write
// that makes no progress (a full disk) is a failure.
bool WriteAll(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// Decimal digits of a value, written backwards into the end of `digits`;
// returns the first digit.
char* FormatDecimal(uint32_t value, bool negative, char* digitsEnd) {
  // The do loop makes zero come out as "0". The result has no terminating NUL; its length is the
  // distance to digitsEnd.
  char* p = digitsEnd;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (negative) *--p = '-';
  return p;
}

}  // namespace

// A null buffer is not reported here: Open then returns -1, and with no descriptor Begin turns
// every write away.
ScriptStream::ScriptStream()
    : buffer_(static_cast<char*>(AllocateHugeAligned(kBufferSize))) {}

ScriptStream::~ScriptStream() {
  // Closing comes before the free because its flush still reads the buffer.
  if (IsOpen()) Close();
  std::free(buffer_);
}

int ScriptStream::Open(const char* path) {
  // This must precede the resets below, since closing the previous file may set the failed flag,
  // which would otherwise carry over to the new one.
  if (IsOpen()) Close();
  used_ = 0;
  failed_ = false;
  counted_ = 0;
  lineEnds_ = 0;
  endsLine_ = true;
  if (path == nullptr || buffer_ == nullptr) return -1;
  fd_ = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  return fd_;
}

bool ScriptStream::Begin() {
  if (failed_) return false;
  if (!IsOpen()) return false;
  // With a countdown of 2 the first call leaves 1 and succeeds, and the second reaches 0 and fails
  // before appending anything. Calls refused above do not count.
  if (failCountdown_ != 0 && --failCountdown_ == 0) failed_ = true;
  return !failed_;
}

void ScriptStream::CountTo(size_t used) {
  for (size_t i = counted_; i < used; ++i) lineEnds_ += buffer_[i] == '\n';
  // With no new bytes the earlier answer stands, which matters just after a flush, when the buffer
  // is empty but the file may end in mid-line.
  if (used > counted_) endsLine_ = buffer_[used - 1] == '\n';
  counted_ = used;
}

bool ScriptStream::atLineStart() {
  CountTo(used_);
  return endsLine_;
}

uint32_t ScriptStream::line() {
  if (!counting_) return 0;
  CountTo(used_);
  return lineEnds_ + 1;
}

bool ScriptStream::Flush() {
  // The bytes must be counted before the buffer is reused, as they cannot be seen afterwards.
  if (counting_) CountTo(used_);
  counted_ = 0;
  if (used_ > 0 && !WriteAll(fd_, buffer_, used_)) failed_ = true;
  // The buffer is emptied even when the write failed; those bytes are not tried again.
  used_ = 0;
  return !failed_;
}

bool ScriptStream::AppendSlowly(const char* bytes, size_t n) {
  if (failed_) return false;
  // The subtraction cannot wrap, because used_ never exceeds the buffer size. With 152 bytes of
  // room, a 200-byte text flushes first and then lands at the start of the buffer.
  if (n > kBufferSize - used_ && !Flush()) return false;
  if (n >= kBufferSize) {
    // Too large to be worth buffering: straight to the file.
    if (counting_) {
      // These bytes never enter the buffer, so CountTo would miss them.
      for (size_t i = 0; i < n; ++i) lineEnds_ += bytes[i] == '\n';
      endsLine_ = bytes[n - 1] == '\n';
    }
    // Earlier text has already been flushed at this point, so the order in the file is kept.
    if (!WriteAll(fd_, bytes, n)) failed_ = true;
  } else {
    std::memcpy(buffer_ + used_, bytes, n);
    used_ += n;
  }
  return !failed_;
}

bool ScriptStream::AppendPythonText(const FormatArg& arg, bool quoteFollows) {
  const PythonTextPlace place = arg.kind() == FormatArg::kStringText
                                    ? PythonTextPlace::kStringLiteral
                                    : PythonTextPlace::kCommentBlock;
  const char* text = arg.text() != nullptr ? arg.text() : "(null)";
  // Escaped pieces go straight into the stream through Append, without an intermediate string.
  return WritePythonText(text, place, quoteFollows,
                         [this](const char* bytes, size_t n) {
                           return Append(bytes, n);
                         });
}

bool ScriptStream::WriteBytes(const char* bytes, size_t n) {
  if (!Begin()) return false;
  if (bytes == nullptr && n > 0) {
    failed_ = true;
    return false;
  }
  return Append(bytes, n);
}

bool ScriptStream::WriteFormatted(const char* tmpl,
                                  std::initializer_list<FormatArg> args) {
  if (!Begin()) return false;
  if (tmpl == nullptr) {
    failed_ = true;
    return false;
  }
  const FormatArg* arg = args.begin();
  const char* p = tmpl;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) return Append(p, std::strlen(p));
    if (percent > p && !Append(p, static_cast<size_t>(percent - p))) {
      return false;
    }
    char conversion = percent[1];
    // For a '%' that ends the template this points past the NUL, but that case falls into the text
    // branch below, which steps back to the NUL and ends the loop.
    p = percent + 2;
    if (conversion == '%') {
      if (!Append("%", 1)) return false;
      continue;
    }
    if (conversion != 's' && conversion != 'u' && conversion != 'd') {
      // Not a placeholder of ours: the bytes are text.
      p = percent + 1;
      if (!Append("%", 1)) return false;
      continue;
    }
    // A template that asks for more values than it was given, or for text
    // where a number came, is a fault of the calling writer: the write fails.
    if (arg == args.end() || (conversion == 's') != arg->isText()) {
      failed_ = true;
      return false;
    }
    if (!AppendValue(*arg, conversion, *p == '\'')) return false;
    ++arg;
  }
  // Values left over after the last placeholder are ignored and do not fail the write.
  return true;
}

bool ScriptStream::AppendValue(const FormatArg& arg, char conversion,
                               bool quoteFollows) {
  if (arg.kind() == FormatArg::kStringText ||
      arg.kind() == FormatArg::kCommentText) {
    return AppendPythonText(arg, quoteFollows);
  }
  if (conversion == 's') {
    const char* text = arg.text() != nullptr ? arg.text() : "(null)";
    return Append(text, std::strlen(text));
  }
  // The longest number, -2147483648, takes 11 characters.
  char digits[16];
  char* end = digits + sizeof digits;
  bool isSigned = conversion == 'd';
  // The value's kind picks the union member to read, while the conversion decides the sign: a
  // signed -1 under %u prints 4294967295.
  uint32_t bits = arg.kind() == FormatArg::kSigned
                      ? static_cast<uint32_t>(arg.signedValue())
                      : arg.unsignedValue();
  bool negative = isSigned && static_cast<int32_t>(bits) < 0;
  // Negating in unsigned arithmetic keeps the lowest value defined: bits 0x80000000 give
  // 2147483648, where a signed negation would overflow.
  uint32_t magnitude = negative ? 0u - bits : bits;
  const char* text = FormatDecimal(magnitude, negative, end);
  return Append(text, static_cast<size_t>(end - text));
}

// The kinds of the values were checked when the writer was built.
bool ScriptStream::WritePieces(const char* text, const uint32_t* pieces,
                               std::initializer_list<FormatArg> args) {
  if (!Begin()) return false;
  const char* p = text;
  for (const FormatArg& arg : args) {
    if (!Append(p, *pieces)) return false;
    // Skips the literal and its two-character placeholder, leaving the conversion letter at p[-1].
    // In "x = %d\n" the first length is 4, so p moves to 6, with 'd' behind it and the line feed
    // ahead.
    p += *pieces++ + 2;
    if (!AppendValue(arg, p[-1], *p == '\'')) return false;
  }
  // One length remains after the last value: the tail, or the whole text when there are no values.
  return Append(p, *pieces);
}

bool ScriptStream::Close() {
  if (!IsOpen()) return false;
  bool ok = Flush();
  // The descriptor is released even after a failed flush, and a failing close(2) counts as a
  // failed write.
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  used_ = 0;
  counted_ = 0;
  if (!ok) failed_ = true;
  return ok;
}

}  // namespace zemc
