/*
 * Treats paths as strings cut at "/": one function works out the way from a directory to a file,
 * another escapes a path byte by byte for a link. Only ResolvedPath asks the file system, so only
 * it depends on what exists. RelativePath returns its path unescaped; PathHref is the step that
 * makes it fit for a link.
 */
#include "flowchart/relative_path.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace zemc {
namespace {

// Empty parts are dropped, so "/x/a/" and "/x//a" both give x and a, and "/" gives no parts.
std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Unreserved characters and the sub-delimiters; ":" and "@" are
// encoded too, so that no part is ever read as a scheme or an authority.
bool KeptInHref(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&':
    case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
    case '=':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string PathHref(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string href;
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  if (first.find(':') != std::string::npos) href = "./";
  for (char c : path) {
    // A plain char may be negative, and its shifted value would then index before kHex; as
    // unsigned, 0xD2 gives 13 and 2, hence "%D2".
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || KeptInHref(byte)) {
      href += c;
    } else {
      href += '%';
      href += kHex[byte >> 4];
      href += kHex[byte & 0x0F];
    }
  }
  return href;
}

std::string RelativePath(const std::string& from, const std::string& to) {
  const std::vector<std::string> base = Parts(from);
  const std::vector<std::string> target = Parts(to);
  size_t common = 0;
  // The last part of `to` is a file: a directory of that name in `from`
  // is no part in common.
  while (common < base.size() && common + 1 < target.size() &&
         base[common] == target[common]) {
    ++common;
  }
  std::string path;
  // Climbs once per base part not shared: from "/x/a/deep" to "/x/page.html" one part is common,
  // so two "../" come first.
  for (size_t i = common; i < base.size(); ++i) path += "../";
  for (size_t i = common; i < target.size(); ++i) {
    path += target[i];
    if (i + 1 < target.size()) path += '/';
  }
  return path;
}

std::string ResolvedPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  // For a file directly under the root the slash itself is kept, as an empty directory name would
  // not resolve.
  const std::string directory =
      slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return "";
  std::string whole = resolved;
  // Only the root comes back from realpath ending in "/"; the check avoids "//name".
  if (whole.back() != '/') whole += '/';
  return whole + name;
}

}  // namespace zemc
