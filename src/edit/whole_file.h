// Reading a document whole, and writing outputs whole (through the base
// layer's ReplacingFile): never through a symbolic link or over one, never
// onto a file of several names, never onto a file the run reads.
#ifndef ZEMC_EDIT_WHOLE_FILE_H_
#define ZEMC_EDIT_WHOLE_FILE_H_

#include <memory>
#include <string>
#include <vector>

#include "base/replacing_file.h"

namespace zemc {

// False, with `*why` naming the path, when the file cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes,
                   std::string* why);

// Several files written as one: each into a temporary file beside it
// (Stage), then all renamed over their files (Commit), so that a failure
// to write one leaves every file as it was: a component renamed in its
// Package is never left renamed there alone. Temporary files not
// committed are removed.
class WholeFiles {
 public:
  WholeFiles() = default;
  WholeFiles(const WholeFiles&) = delete;
  WholeFiles& operator=(const WholeFiles&) = delete;

  // The checks of WriteOutput, and the file that will replace `path`.
  bool Stage(const std::string& path, const std::string& bytes,
             const std::vector<std::string>& inputs, const std::string& mayBe,
             std::string* why);
  bool Commit(std::string* why);

 private:
  struct Staged {
    std::string path;
    std::unique_ptr<ReplacingFile> file;
  };
  std::vector<Staged> staged_;
};

// Writes `bytes` to `path` whole. Refused when `path` is a symbolic link,
// a file of several names, or one of `inputs` other than itself (`mayBe`,
// the in-place case). An existing file keeps its permissions.
bool WriteOutput(const std::string& path, const std::string& bytes,
                    const std::vector<std::string>& inputs,
                    const std::string& mayBe, std::string* why);

}  // namespace zemc

#endif  // ZEMC_EDIT_WHOLE_FILE_H_
