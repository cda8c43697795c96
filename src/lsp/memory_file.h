// A file that lives in memory only, with a path the loader can open: the
// editor's text reaches zemc's own loader as the bytes a save would write,
// so it is read exactly as the file would be.
#ifndef ZEMC_LSP_MEMORY_FILE_H_
#define ZEMC_LSP_MEMORY_FILE_H_

#include <string>
#include <string_view>

namespace zemc {

class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // "" when no such file could be made.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
  bool unlinkPath_ = false;
};

}  // namespace zemc

#endif  // ZEMC_LSP_MEMORY_FILE_H_
