// Outputs that are whole or not there: the bytes go to a file of their
// own beside the destination, which takes the destination's name only
// once it is complete. A reader, a kill or a full disk never sees or
// leaves half a file, and a link at the destination is replaced, never
// written through to whatever it points at.
#ifndef ZEMC_BASE_REPLACING_FILE_H_
#define ZEMC_BASE_REPLACING_FILE_H_

#include <string>
#include <string_view>

namespace zemc {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the file that will replace `destination`, unnamed where the
  // file system allows (so that a process killed before Commit leaves
  // nothing behind), and with the mode of the file it replaces, else
  // `mode` (less the umask). Refuses a destination that is there and is
  // neither a regular file nor a link (a directory, a FIFO, a device).
  // False with `error` saying why ("Is a directory").
  bool Open(const std::string& destination, unsigned mode, std::string* error);

  // Open for writing until Commit or Discard.
  int fd() const { return fd_; }

  bool Write(std::string_view bytes, std::string* error);
  // Puts the file in place of the destination; false, and the destination
  // left as it was, when that fails.
  bool Commit(std::string* error);
  // Drops the file; the destination is left as it was.
  void Discard();

 private:
  std::string destination_;
  std::string named_;  // the temporary's name where it could not be unnamed
  int fd_ = -1;
};

// `bytes` written whole to `path` through a ReplacingFile.
bool WriteWholeFile(const std::string& path, std::string_view bytes,
                    std::string* error);

}  // namespace zemc

#endif  // ZEMC_BASE_REPLACING_FILE_H_
