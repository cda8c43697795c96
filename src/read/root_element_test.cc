/*
 * Runs RootElementName over a table of texts, each paired with the name expected; no file is read.
 */
#include "read/root_element.h"

#include <gtest/gtest.h>

#include <string>

namespace zemc {
namespace {

// The comment row names Project twice before the real Package, so a plain search for the first tag
// would fail it.
TEST(RootElementTest, FirstElementPastAnyPrologue) {
  struct {
    std::string text;
    const char* root;
  } cases[] = {
      {"<Project><Name>p</Name></Project>", "Project"},
      {"\xEF\xBB\xBF<Package/>", "Package"},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Project>\r\n", "Project"},
      {"<!-- a <Project> once\n<Project> -->\n<Package/>", "Package"},
      {"<!DOCTYPE Package [<!ELEMENT Package ANY>]>\n<?pi x?>\n<Package>",
       "Package"},
      {"\n\n  \n<Project\n>", "Project"},
      {"<Other attr='1'/>", "Other"},
      {"text <Project/>", ""},
      {"<!-- never closed <Project/>", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.root, RootElementName(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace zemc
