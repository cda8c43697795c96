/*
 * Writes a file so that its destination changes in one step, by a rename, once all the bytes are
 * written. Open creates a temporary file in the destination's directory, because a rename cannot
 * cross file systems; Write appends to it, and Commit closes it and renames it into place. The
 * temporary file is unnamed where the system allows that, and otherwise has a hidden name kept in
 * named_. Until Commit, Discard or the destructor removes it and leaves the destination as it was.
 */
#include "base/replacing_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zemc {
namespace {

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Hidden, and recognisable as the file it will become; short enough for
// any name the destination may have.
std::string TemporaryStem(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  return DirectoryPart(path) + "/." + name.substr(0, 64) + ".";
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// The mask can only be read by setting it, so it is set to 0 and put back at once.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const std::string& destination, unsigned mode,
                         std::string* error) {
  // A file still open from an earlier Open is dropped first, or its descriptor and hidden name
  // would be left behind.
  Discard();
  destination_ = destination;
  struct stat existing = {};
  mode_t wanted = static_cast<mode_t>(mode) & ~CurrentUmask();
  // lstat sees a symbolic link itself: a link is accepted, and the rename in Commit replaces the
  // link, not the file it points to.
  if (lstat(destination.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
      *error = "not a regular file (" + KindOf(existing.st_mode) + ")";
      return false;
    }
    if (S_ISREG(existing.st_mode)) wanted = existing.st_mode & 07777;
  }
  const std::string directory = DirectoryPart(destination);
  fd_ = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, wanted);
  if (fd_ >= 0) return true;
  // These errors can mean that the kernel or file system does not support O_TMPFILE; others, such
  // as a missing permission, end the attempt here.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    *error = Reason(errno);
    return false;
  }
  // A file system without unnamed files: a hidden name beside it.
  std::string pattern = TemporaryStem(destination) + "XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    *error = Reason(errno);
    return false;
  }
  named_ = pattern;
  // mkostemp creates the file with mode 0600, so the wanted mode has to be set afterwards.
  if (fchmod(fd_, wanted) != 0) {
    *error = Reason(errno);
    Discard();
    return false;
  }
  return true;
}

bool ReplacingFile::Write(std::string_view bytes, std::string* error) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno; it is reported as a full disk instead of being retried
    // forever.
    if (written <= 0) {
      *error = Reason(written < 0 ? errno : ENOSPC);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReplacingFile::Commit(std::string* error) {
  if (fd_ < 0) {
    *error = Reason(EBADF);
    return false;
  }
  std::string named = named_;
  if (named.empty()) {
    // An unnamed file gets a name only to be renamed: link(2) would not
    // replace the destination.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    const std::string stem = TemporaryStem(destination_);
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Time and process id make a clash unlikely; a name already taken gives EEXIST, and the next
    // number is tried.
    unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^
                         (static_cast<unsigned long>(getpid()) << 20);
    for (int attempt = 0; attempt < 100 && named.empty(); ++attempt) {
      const std::string candidate = stem + std::to_string(seed + attempt);
      if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
        named = candidate;
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (named.empty()) {
      *error = Reason(errno);
      Discard();
      return false;
    }
  }
  // close can still report a failed write, and at this point the destination is untouched. Its
  // errno is saved because unlink may change it.
  const int closed = close(fd_);
  const int why = errno;
  // Descriptor and name are given up here, so a later Discard neither closes the descriptor twice
  // nor unlinks a name that is gone.
  fd_ = -1;
  named_.clear();
  if (closed != 0) {
    unlink(named.c_str());
    *error = Reason(why);
    return false;
  }
  if (rename(named.c_str(), destination_.c_str()) != 0) {
    *error = Reason(errno);
    unlink(named.c_str());
    return false;
  }
  return true;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!named_.empty()) unlink(named_.c_str());
  named_.clear();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes,
                    std::string* error) {
  ReplacingFile file;
  // The first step that fails stops the chain with its error, and the destructor then clears up
  // what is left.
  return file.Open(path, 0666, error) && file.Write(bytes, error) &&
         file.Commit(error);
}

}  // namespace zemc
