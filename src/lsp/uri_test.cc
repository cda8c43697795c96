/*
 * Checks the conversion between paths and file: URIs in both directions, then the URIs that must
 * give an empty path.
 */
#include "lsp/uri.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

TEST(Uri, PathsComeBackFromTheirUris) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/work/bank.xml", "file:///work/bank.xml"},
      {"/a b/#1%.xml", "file:///a%20b/%231%25.xml"},
      {"/文档/zbank.xml", "file:///%E6%96%87%E6%A1%A3/zbank.xml"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(each.uri, UriFromPath(each.path));
    EXPECT_EQ(each.path, PathFromUri(each.uri));
  }
  // Clients differ in what they escape; any escape is undone.
  EXPECT_EQ("/a b:c", PathFromUri("file:///a%20b%3Ac"));
  EXPECT_EQ("/a b", PathFromUri("file://localhost/a%20b"));
}

TEST(Uri, OtherUrisNameNoFile) {
  for (const char* uri : {"untitled:Untitled-1", "file://host/share/a.xml",
                          "file:///a%00b", "http://x/a.xml", "file:"}) {
    EXPECT_EQ("", PathFromUri(uri)) << uri;
  }
}

}  // namespace
}  // namespace zemc
