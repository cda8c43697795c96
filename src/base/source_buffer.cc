#include "base/source_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/huge_pages.h"

namespace zemc {
namespace {

constexpr uint64_t kBufferRoom = 4096;  // bytes allocated beyond the size
constexpr uint64_t kReadRoom = 3072;    // bytes read beyond the size

void Clear(SourceBuffer* source) {
  source->size = 0;
  source->text = nullptr;
  source->length = 0;
}

// A FIFO or device must neither hang the open nor be read: only regular
// files are documents.
int OpenRegularFile(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until `room` bytes are in or the file ends. read(2) may return less
// than asked (very large files, signals), and stopping there would lose text.
// Returns the bytes read, or -1 when a read fails.
int64_t ReadAll(int fd, char* buffer, uint64_t room) {
  uint64_t total = 0;
  while (total < room) {
    ssize_t got = read(fd, buffer + total, room - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
  }
  return static_cast<int64_t>(total);
}

// Text mode: a 0x1A byte ends the text and each CR LF pair becomes LF; a
// lone CR stays. Returns the new length.
uint32_t ConvertTextMode(char* text, uint32_t length) {
  const char* eof = static_cast<const char*>(std::memchr(text, 0x1A, length));
  if (eof != nullptr) length = static_cast<uint32_t>(eof - text);
  char* cr = static_cast<char*>(std::memchr(text, '\r', length));
  if (cr == nullptr) return length;
  char* out = cr;
  const char* in = cr;
  const char* end = text + length;
  while (in < end) {
    if (in[0] == '\r' && in + 1 < end && in[1] == '\n') {
      ++in;  // drop the CR, the LF follows
      continue;
    }
    *out++ = *in++;
  }
  return static_cast<uint32_t>(out - text);
}

uint32_t Fail(SourceBuffer* source, int fd, char* buffer, uint32_t status) {
  if (fd >= 0) close(fd);
  std::free(buffer);
  Clear(source);
  return status;
}

}  // namespace

uint32_t LoadSource(SourceBuffer* source, const char* path) {
  if (source == nullptr) return kLoadNoRecord;
  if (source->size < sizeof(SourceBuffer)) return kLoadRecordSize;
  if (path == nullptr) return kLoadNoPath;
  Clear(source);

  int fd = OpenRegularFile(path);
  if (fd < 0) return Fail(source, -1, nullptr, kLoadOpen);
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_size < 0) {
    return Fail(source, fd, nullptr, kLoadQuerySize);
  }
  uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  if (fileSize == 0) return Fail(source, fd, nullptr, kLoadEmpty);
  // `length` is 32 bits: a file whose buffer would not fit is refused
  // rather than wrapped into a short buffer.
  if (fileSize + kBufferRoom > UINT32_MAX) {
    return Fail(source, fd, nullptr, kLoadAllocate);
  }
  auto* buffer =
      static_cast<char*>(AllocateHugeAligned(fileSize + kBufferRoom));
  if (buffer == nullptr) return Fail(source, fd, nullptr, kLoadAllocate);
  if (lseek(fd, 0, SEEK_SET) != 0) return Fail(source, fd, buffer, kLoadSeek);
  int64_t got = ReadAll(fd, buffer, fileSize + kReadRoom);
  if (got <= 0) return Fail(source, fd, buffer, kLoadRead);
  close(fd);

  const uint32_t length = ConvertTextMode(buffer, static_cast<uint32_t>(got));
  // A 0x1A first byte ends the text before it begins: the read gave no
  // text at all, which is an empty file.
  if (length == 0) return Fail(source, -1, buffer, kLoadEmpty);
  source->length = length;
  source->size = sizeof(SourceBuffer);
  source->text = buffer;
  return 0;
}

uint32_t ReleaseSource(SourceBuffer* source) {
  if (source == nullptr) return kReleaseNoRecord;
  if (source->size < sizeof(SourceBuffer)) return kReleaseRecordSize;
  std::free(source->text);
  Clear(source);
  return 0;
}

}  // namespace zemc
