/*
 * Checks the string functions against tables of exact results, and ResolvedPath against a real
 * temporary directory, because it needs directories that exist. Each table row prints its input on
 * failure, so that the failing case can be told from the others.
 */
#include "flowchart/relative_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "harness/harness.h"

namespace zemc {
namespace {

// The rows include a root without parts, a trailing slash, and a directory with the very name of
// the file, which must still be left with "../".
TEST(RelativePathTest, FromADirectoryToAFile) {
  const struct {
    const char* from;
    const char* to;
    const char* path;
  } cases[] = {
      {"/x/a", "/x/a/page.html", "page.html"},
      {"/x/a", "/x/b/page.html", "../b/page.html"},
      {"/x/a/deep", "/x/page.html", "../../page.html"},
      {"/", "/page.html", "page.html"},
      {"/x/page.html", "/x/page.html", "../page.html"},
      {"/x/a/", "/y/z/p.html", "../../y/z/p.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.path, RelativePath(c.from, c.to)) << c.from << " " << c.to;
  }
}

TEST(RelativePathTest, ResolvesTheDirectoryNotTheFile) {
  zemc_test::TempDir dir;
  char resolved[PATH_MAX];
  // The temporary directory may itself lie behind a link, so expected paths are built from its
  // resolved form.
  ASSERT_NE(nullptr, realpath(dir.path().c_str(), resolved));
  const std::string real = resolved;
  // "sub" has to exist, or "sub/.." below would not resolve.
  ASSERT_EQ(0, mkdir((real + "/sub").c_str(), 0700));
  EXPECT_EQ(real + "/not-yet.html",
            ResolvedPath(real + "/sub/../not-yet.html"));
  EXPECT_EQ(real + "/sub/p.html", ResolvedPath(dir.path() + "/sub/p.html"));
  EXPECT_EQ("", ResolvedPath(real + "/missing/page.html"));
  char here[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(here, sizeof here));
  EXPECT_EQ(std::string(here) + "/page.html", ResolvedPath("page.html"));
}

// What a link is made of must stay a path: never a script, a data URL, a
// fragment or a query, whatever the file is named.
TEST(RelativePathTest, HrefsAreEncodedPerPartAndNeverASchemeOrFragment) {
  // A "%0A" in a file name is ordinary text: its "%" becomes "%25", so decoding the href gives
  // back the name and not a line break.
  const struct {
    const char* path;
    const char* href;
  } cases[] = {
      {"bankpkg.html", "bankpkg.html"},
      {"../pkgs/bank pkg.html", "../pkgs/bank%20pkg.html"},
      {"javascript:alert(1)%0A%2F%2F.html",
       "./javascript%3Aalert(1)%250A%252F%252F.html"},
      {"data:text/html,x.html", "./data%3Atext/html,x.html"},
      {"a/b:c.html", "a/b%3Ac.html"},
      {"pkg#1.html", "pkg%231.html"},
      {"pkg?x=1.html", "pkg%3Fx=1.html"},
      {"100%.html", "100%25.html"},
      {"\xD2\xF8\xD0\xD0.html", "%D2%F8%D0%D0.html"},  // GBK
      {"a\nb\x7F.html", "a%0Ab%7F.html"},
      {"/abs/p.html", "/abs/p.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.href, PathHref(c.path)) << c.path;
}

}  // namespace
}  // namespace zemc
