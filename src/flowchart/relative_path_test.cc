/*
 * Checks RelativePath on a table of paths that need not exist, and ResolvedPath on a temporary
 * directory and the current one.
 */
#include "flowchart/relative_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "harness/harness.h"

namespace zemc {
namespace {

// The row with equal paths takes `from` as a directory named page.html: only "x" is shared, hence
// one step up.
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
  ASSERT_NE(nullptr, realpath(dir.path().c_str(), resolved));
  // The temporary directory's own path may hold a link, so expected values start from its resolved
  // form.
  const std::string real = resolved;
  // "sub/.." resolves only if "sub" exists.
  ASSERT_EQ(0, mkdir((real + "/sub").c_str(), 0700));
  EXPECT_EQ(real + "/not-yet.html",
            ResolvedPath(real + "/sub/../not-yet.html"));
  EXPECT_EQ(real + "/sub/p.html", ResolvedPath(dir.path() + "/sub/p.html"));
  EXPECT_EQ("", ResolvedPath(real + "/missing/page.html"));
  char here[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(here, sizeof here));
  // A name without a slash is looked for in the current directory.
  EXPECT_EQ(std::string(here) + "/page.html", ResolvedPath("page.html"));
}

}  // namespace
}  // namespace zemc
