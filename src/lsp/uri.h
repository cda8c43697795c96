// file: URIs and the paths they name.
#ifndef ZEMC_LSP_URI_H_
#define ZEMC_LSP_URI_H_

#include <string>

namespace zemc {

// The path of a file: URI with its escapes undone; "" for any other URI.
std::string PathFromUri(const std::string& uri);
// The file: URI of an absolute path, escaped as clients write it.
std::string UriFromPath(const std::string& path);

}  // namespace zemc

#endif  // ZEMC_LSP_URI_H_
