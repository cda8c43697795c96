#include "edit/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zemc {
namespace {

bool Fail(std::string* why, const std::string& path, const char* what) {
  *why = path + ": " + what + ": " + std::strerror(errno);
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes,
                   std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(why, path, "cannot read");
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return Fail(why, path, "cannot read (not a regular file)");
  }
  std::string text;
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

WholeFiles::~WholeFiles() {
  for (const Staged& staged : staged_) unlink(staged.temporary.c_str());
}

bool WholeFiles::Stage(const std::string& path, const std::string& bytes,
                       const std::vector<std::string>& inputs,
                       const std::string& mayBe, std::string* why) {
  struct stat target;
  const bool exists = lstat(path.c_str(), &target) == 0;
  if (exists && S_ISLNK(target.st_mode)) {
    *why = path + ": not written: it is a symbolic link";
    return false;
  }
  if (exists && !S_ISREG(target.st_mode)) {
    *why = path + ": not written: it is not a regular file";
    return false;
  }
  if (exists && target.st_nlink > 1) {
    *why = path + ": not written: the file has other names (hard links)";
    return false;
  }
  for (const std::string& input : inputs) {
    struct stat read;
    if (!exists || stat(input.c_str(), &read) != 0) continue;
    if (SameFile(read, target) && input != mayBe) {
      *why = path + ": not written: it is an input of this run (" + input + ")";
      return false;
    }
  }
  std::string temporary = FolderOf(path) + "/.zemdoc.XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail(why, path, "cannot write");
  mode_t mode = target.st_mode & 07777;
  if (!exists) {
    const mode_t mask = umask(022);
    umask(mask);
    mode = 0666 & ~mask;
  }
  const bool written =
      WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  const int saved = errno;
  if (close(fd) != 0 || !written) {
    errno = written ? errno : saved;
    unlink(temporary.c_str());
    return Fail(why, path, "cannot write");
  }
  staged_.push_back({path, temporary});
  return true;
}

bool WholeFiles::Commit(std::string* why) {
  while (!staged_.empty()) {
    const Staged staged = staged_.front();
    if (std::rename(staged.temporary.c_str(), staged.path.c_str()) != 0) {
      return Fail(why, staged.path, "cannot write");
    }
    staged_.erase(staged_.begin());
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    const std::vector<std::string>& inputs,
                    const std::string& mayBe, std::string* why) {
  WholeFiles files;
  return files.Stage(path, bytes, inputs, mayBe, why) && files.Commit(why);
}

}  // namespace zemc
