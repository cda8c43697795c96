// Links between files written apart: a page names another page by its
// path from the page's own directory, so that the two can move together.
#ifndef ZEMC_FLOWCHART_RELATIVE_PATH_H_
#define ZEMC_FLOWCHART_RELATIVE_PATH_H_

#include <string>

namespace zemc {

// The path of `to` from the directory `from`, both absolute and without
// "." or ".." parts: "../b/page.html" from "/x/a" to "/x/b/page.html".
std::string RelativePath(const std::string& from, const std::string& to);

// `path` made absolute and its directories resolved (links, "..") while
// its last part need not exist yet; "" when its directory does not.
std::string ResolvedPath(const std::string& path);

// A relative path as the href of a link: each part percent-encoded but
// for the characters a path part may hold as they are (so "#", "?", "%",
// ":", blanks, controls and every byte of a non-ASCII name are encoded),
// and "./" in front when the first part could be read as a scheme
// ("javascript:x.html"). An absolute path keeps its leading "/".
std::string PathHref(const std::string& path);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_RELATIVE_PATH_H_
