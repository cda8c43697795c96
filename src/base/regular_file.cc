/*
 * Reads a whole file into a string after making sure that it is a regular one and no larger than
 * the caller's bound. ReadRegularFile opens the path without blocking, checks kind and size on the
 * descriptor, then reads until end of file or one byte past the bound. Its text is left empty on
 * every outcome but kRead. The path helpers beside it work with stat or lstat alone and open
 * nothing.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zemc {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a device";
}

std::string NotRegular(const std::string& kind) {
  return "not a regular file (" + kind + ")";
}

}  // namespace

std::string SpecialKindOf(const std::string& path, bool followLinks) {
  struct stat status = {};
  const int found = followLinks ? stat(path.c_str(), &status)
                                : lstat(path.c_str(), &status);
  return found == 0 ? KindOf(status.st_mode) : "";
}

ReadOutcome ReadRegularFile(const std::string& path, const ReadLimits& limits,
                            std::string* text, std::string* reason) {
  text->clear();
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC |
                    (limits.followLinks ? 0 : O_NOFOLLOW);
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    const int why = errno;
    // O_NOFOLLOW makes open fail with ELOOP on a final symbolic link. When links are followed the
    // same error means too many of them, which is reported as kFailed below.
    if (why == ELOOP && !limits.followLinks) {
      *reason = NotRegular("a symbolic link");
      return ReadOutcome::kNotRegular;
    }
    // A socket cannot be opened and gives ENXIO, so there is no descriptor to examine and its kind
    // is looked up by path.
    if (why == ENXIO) {
      *reason = NotRegular(SpecialKindOf(path, limits.followLinks));
      return ReadOutcome::kNotRegular;
    }
    *reason = std::strerror(why);
    return why == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kFailed;
  }
  // The descriptor is examined, not the path, so the answer holds for the very file read below
  // even if the path is replaced meanwhile.
  struct stat status = {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    *reason = NotRegular(KindOf(status.st_mode));
    close(fd);
    return ReadOutcome::kNotRegular;
  }
  const std::string tooLarge =
      "larger than " + std::to_string(limits.maxBytes) + " bytes";
  if (static_cast<uint64_t>(status.st_size) > limits.maxBytes) {
    *reason = tooLarge;
    close(fd);
    return ReadOutcome::kTooLarge;
  }
  // The size may have grown since fstat: one byte past the bound tells.
  text->resize(static_cast<size_t>(status.st_size) + 1);
  size_t total = 0;
  for (;;) {
    if (total == text->size()) {
      // With a bound of 10 the buffer never exceeds 11 bytes; filling the 11th proves the file too
      // large.
      if (total > limits.maxBytes) break;
      text->resize(std::min<uint64_t>(limits.maxBytes + 1, total * 2 + 4096));
    }
    const ssize_t got = read(fd, text->data() + total, text->size() - total);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) {
      *reason = std::strerror(errno);
      close(fd);
      text->clear();
      return ReadOutcome::kFailed;
    }
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  close(fd);
  if (total > limits.maxBytes) {
    *reason = tooLarge;
    text->clear();
    return ReadOutcome::kTooLarge;
  }
  text->resize(total);
  return ReadOutcome::kRead;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first = {};
  struct stat second = {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace zemc
