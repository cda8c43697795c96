// The SHA-256 of a file's bytes, as zemtest writes it into a coverage file
// to say which version of a document it counted.
#ifndef ZEMC_FLOWCHART_CONTENT_HASH_H_
#define ZEMC_FLOWCHART_CONTENT_HASH_H_

#include <string>

namespace zemc {

// The SHA-256 of `bytes` in lower-case hex, 64 characters.
std::string Sha256Hex(const std::string& bytes);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_CONTENT_HASH_H_
