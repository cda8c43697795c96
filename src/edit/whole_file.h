// Reading a document whole, and writing an output whole: into a temporary
// file beside it, then renamed over it, so that a reader never sees half a
// file; never through a symbolic link, and never onto a file the run reads.
#ifndef ZEMC_EDIT_WHOLE_FILE_H_
#define ZEMC_EDIT_WHOLE_FILE_H_

#include <string>
#include <vector>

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
  ~WholeFiles();
  WholeFiles(const WholeFiles&) = delete;
  WholeFiles& operator=(const WholeFiles&) = delete;

  // The checks and the temporary file of WriteWholeFile.
  bool Stage(const std::string& path, const std::string& bytes,
             const std::vector<std::string>& inputs, const std::string& mayBe,
             std::string* why);
  bool Commit(std::string* why);

 private:
  struct Staged {
    std::string path;
    std::string temporary;
  };
  std::vector<Staged> staged_;
};

// Writes `bytes` to `path` through a temporary file and a rename. Refused
// when `path` is a symbolic link, a file of several names, or one of
// `inputs` other than itself (`mayBe`, the in-place case). An existing
// file keeps its permissions.
bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    const std::vector<std::string>& inputs,
                    const std::string& mayBe, std::string* why);

}  // namespace zemc

#endif  // ZEMC_EDIT_WHOLE_FILE_H_
