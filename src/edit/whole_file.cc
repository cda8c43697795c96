/*
 * Reads regular files to their end and replaces files through temporary ones. Stage checks the
 * target, then writes the new bytes to a ReplacingFile; Commit afterwards puts the staged files in
 * place. WriteOutput runs both steps for a single file.
 */
#include "edit/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zemc {
namespace {

// Reads errno, so it has to be called before anything else can change it.
bool Fail(std::string* why, const std::string& path, const char* what) {
  *why = path + ": " + what + ": " + std::strerror(errno);
  return false;
}

// Device and inode together identify a file, however its path is spelled.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes,
                   std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(why, path, "cannot read");
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself; the message then ends with the text for
    // EINVAL.
    errno = EINVAL;
    return Fail(why, path, "cannot read (not a regular file)");
  }
  std::string text;
  // The size is only a hint for the buffer; the loop reads until read returns 0, so a file that
  // grows meanwhile is still read to its end.
  text.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return Fail(why, path, "cannot read");
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  *bytes = std::move(text);
  return true;
}

bool WholeFiles::Stage(const std::string& path, const std::string& bytes,
                       const std::vector<std::string>& inputs,
                       const std::string& mayBe, std::string* why) {
  struct stat target;
  // lstat looks at the link itself, where stat would report the file behind it and the next check
  // could not see a link.
  const bool exists = lstat(path.c_str(), &target) == 0;
  // A document reached through a link is the user's way to it: an edit
  // neither writes through the link nor replaces it.
  if (exists && S_ISLNK(target.st_mode)) {
    *why = path + ": not written: it is a symbolic link";
    return false;
  }
  if (exists && !S_ISREG(target.st_mode)) {
    *why = path + ": not written: it is not a regular file";
    return false;
  }
  // Replacing the file changes what one name refers to; the other names would keep the old
  // contents.
  if (exists && target.st_nlink > 1) {
    *why = path + ": not written: the file has other names (hard links)";
    return false;
  }
  for (const std::string& input : inputs) {
    struct stat read;
    // stat follows links here, so an input given through a link is still recognised as the target.
    // A target that does not exist cannot be an input.
    if (!exists || stat(input.c_str(), &read) != 0) continue;
    if (SameFile(read, target) && input != mayBe) {
      *why = path + ": not written: it is an input of this run (" + input + ")";
      return false;
    }
  }
  auto file = std::make_unique<ReplacingFile>();
  std::string error;
  if (!file->Open(path, 0666, &error) || !file->Write(bytes, &error)) {
    *why = path + ": cannot write: " + error;
    return false;
  }
  // Kept only once its bytes are written, so Commit does not meet a half-written file.
  staged_.push_back({path, std::move(file)});
  return true;
}

// Commits in the order of staging and stops at the first failure. The list is cleared only after
// full success.
bool WholeFiles::Commit(std::string* why) {
  for (Staged& staged : staged_) {
    std::string error;
    if (!staged.file->Commit(&error)) {
      *why = staged.path + ": cannot write: " + error;
      return false;
    }
  }
  staged_.clear();
  return true;
}

bool WriteOutput(const std::string& path, const std::string& bytes,
                 const std::vector<std::string>& inputs, const std::string& mayBe,
                 std::string* why) {
  WholeFiles files;
  return files.Stage(path, bytes, inputs, mayBe, why) && files.Commit(why);
}

}  // namespace zemc
