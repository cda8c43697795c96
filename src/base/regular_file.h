// Inputs read as regular files only and within a bound: a FIFO, a device
// or a directory named as an input must neither hang nor be read without
// end, and a file larger than its format allows is refused before it is
// read.
#ifndef ZEMC_BASE_REGULAR_FILE_H_
#define ZEMC_BASE_REGULAR_FILE_H_

#include <cstdint>
#include <string>

namespace zemc {

enum class ReadOutcome { kRead, kMissing, kNotRegular, kTooLarge, kFailed };

struct ReadLimits {
  uint64_t maxBytes = 0;
  bool followLinks = true;  // false: a link is refused (kNotRegular)
};

// Reads the file at `path` into `text`. On anything but kRead, `reason`
// says why, as a phrase to follow "cannot read PATH: ".
ReadOutcome ReadRegularFile(const std::string& path, const ReadLimits& limits,
                            std::string* text, std::string* reason);

// What kind of file is at `path` when it is not a regular one: "a
// directory", "a FIFO", "a device", "a socket", "a symbolic link"; "" for
// a regular file or nothing.
std::string SpecialKindOf(const std::string& path, bool followLinks);

// Whether the two paths name one file (the same device and inode, links
// followed); false when either is not there.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace zemc

#endif  // ZEMC_BASE_REGULAR_FILE_H_
