/*
 * Puts bytes into an anonymous memory file, or a temporary one where that fails, and offers a path
 * to it. The descriptor stays open for the object's life, because the /proc path resolves through
 * it.
 */
#include "lsp/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zemc {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    // A signal that came before any byte was written is no failure.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

}  // namespace

MemoryFile::MemoryFile(std::string_view bytes) {
  fd_ = memfd_create("zemls-document", MFD_CLOEXEC);
  if (fd_ >= 0) {
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  } else {
    // Without memfd: a private temporary file, removed again at once.
    const char* directory = std::getenv("TMPDIR");
    path_ = std::string(directory != nullptr && *directory != '\0' ? directory
                                                                   : "/tmp") +
            "/zemls-XXXXXX";
    // mkstemp replaces the XXXXXX in place, so path_ then names the real file.
    fd_ = mkstemp(&path_[0]);
    unlinkPath_ = fd_ >= 0;
  }
  if (fd_ < 0 || !WriteAll(fd_, bytes)) path_.clear();
}

MemoryFile::~MemoryFile() {
  if (unlinkPath_) unlink(path_.empty() ? "" : path_.c_str());
  if (fd_ >= 0) close(fd_);
}

}  // namespace zemc
