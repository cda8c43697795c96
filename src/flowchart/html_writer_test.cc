/*
 * Compares the writer's output with exact strings, sending one awkward text through each escaping
 * route, then holds the embedded page assets against the files in the source tree.
 */
#include "flowchart/html_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "flowchart/page_assets.h"
#include "harness/harness.h"

namespace zemc {
namespace {

TEST(HtmlWriterTest, EscapesTextAndAttributeValuesAlone) {
  // Five characters that must become entities, and the control byte 0x01, which comes out as a
  // space.
  const std::string evil = "<a href=\"x\">&'\x01";
  Html html;
  html.Open("p", {{"title", evil}, {"class", "c"}})
      .Text(evil)
      .Markup("<br>")
      .Element("b", evil)
      .Close("p")
      .Empty("rect", {{"fill", evil}});
  const std::string escaped = "&lt;a href=&quot;x&quot;&gt;&amp;&#39; ";
  EXPECT_EQ("<p title=\"" + escaped + "\" class=\"c\">" + escaped + "<br><b>" +
                escaped + "</b></p><rect fill=\"" + escaped + "\"/>",
            html.str());
  // Were Add to escape again, the ampersands already written would become entities themselves and
  // the strings would differ.
  Html whole;
  whole.Add(html).Embed("<svg/>");
  EXPECT_EQ(html.str() + "<svg/>", whole.str());
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The build embeds the asset files byte for byte, quotes, backslashes,
// question marks and UTF-8 included.
TEST(HtmlWriterTest, PageAssetsAreTheFilesAsTheyAre) {
  const std::string assets =
      std::string(ZEMC_SOURCE_DIR) + "/src/flowchart/assets/";
  const std::string css = FileText(assets + "page.css");
  const std::string js = FileText(assets + "page.js");
  // FileText gives an empty string for a file it cannot open, so this stops the test at the real
  // cause.
  ASSERT_FALSE(css.empty());
  ASSERT_FALSE(js.empty());
  EXPECT_EQ(css, kPageStyle);
  EXPECT_EQ(js, kPageScript);
}

}  // namespace
}  // namespace zemc
