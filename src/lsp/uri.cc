/*
 * Converts between file: URIs and paths one byte at a time, so a multi-byte character is escaped
 * and restored as several escapes. A path that PathFromUri accepts starts with '/', so "" can only
 * mean that the URI was refused.
 */
#include "lsp/uri.h"

namespace zemc {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '/';
}

}  // namespace

std::string PathFromUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  size_t at = scheme.size();
  // An authority other than localhost names another machine.
  const size_t slash = uri.find('/', at);
  if (slash == std::string::npos) return "";
  const std::string authority = uri.substr(at, slash - at);
  if (!authority.empty() && authority != "localhost") return "";
  std::string path;
  for (size_t i = slash; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == '?' || c == '#') break;
    if (c == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
        HexValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
      continue;
    }
    path += c;
  }
  // A NUL would cut the path short wherever it is used.
  if (path.find('\0') != std::string::npos) return "";
  return path;
}

std::string UriFromPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Unsigned, so that bytes above 127 stay positive and c >> 4 stays inside kHex: 0xE6 gives 14
  // and 6, written "%E6".
  for (unsigned char c : path) {
    if (Unreserved(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace zemc
