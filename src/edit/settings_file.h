// The workspace's settings file (zemls.json, the language server's): the
// one edit made to it, adding a `no-W<code>` word to its warnings.
#ifndef ZEMC_EDIT_SETTINGS_FILE_H_
#define ZEMC_EDIT_SETTINGS_FILE_H_

#include <string>

namespace zemc {

enum class SuppressStatus {
  kDone,      // added, or there already
  kBadCode,   // no warning code zemc takes
  kRefused,   // the file is not one to edit (not a JSON object...)
  kFailed,    // it could not be read or written
};

// Adds `no-<code>` to the "warnings" of the file at `path` (made when
// missing, with "all" before it), writing it whole. `*why` says why not.
SuppressStatus SuppressWarning(const std::string& path, const std::string& code,
                               std::string* why);

}  // namespace zemc

#endif  // ZEMC_EDIT_SETTINGS_FILE_H_
