#include "flowchart/svg_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemc {
namespace {

// A step's drawing as Graphviz writes it, and the same group written as
// other writers of SVG would.
const char kDrawing[] =
    "<?xml version=\"1.0\"?>\n<svg width=\"20pt\" viewBox=\"0 0 20 30\">\n"
    "<g id=\"s1_nodes\" class=\"graph\">\n<g id=\"n1\"><a><text>x</text></a>"
    "</g>\n</g>\n</svg>\n";
const char kInset[] =
    "<g transform=\"translate(1.50 -2.00)\">\n<g id=\"s1_nodes\" "
    "class=\"graph\">\n<g id=\"n1\"><a><text>x</text></a></g>\n</g>\n</g>\n";

TEST(SvgAssemblyTest, ComposePutsEachDrawingAfterItsFrameHoweverWritten) {
  const struct {
    const char* name;
    std::string frame;  // the frame's group, then what follows it
  } cases[] = {
      {"as Graphviz writes it",
       "<g id=\"s1\" class=\"node step\">\n<g id=\"a_s1\"><a xlink:title=\"x\">"
       "<path/></a>\n</g>\n</g>\n"},
      {"no line breaks", "<g id=\"s1\" class=\"node step\"><path/></g>"},
      {"blanks in tags", "<g  id = 's1' class=\"node step\" ><g></g></g >"},
      {"markup in values and comments",
       "<!-- <g id=\"s1\"> --><g title=\"a > b </g>\" "
       "id=\"s1\"><![CDATA[</g>]]>"
       "<g/></g>"},
  };
  const std::vector<Inset> insets = {{"s1", "s1_nodes", kDrawing, {1.5, -2}}};
  for (const auto& c : cases) {
    const std::string before = "<svg viewBox=\"0 0 9 9\">\n<g id=\"t1\">\n";
    const std::string after = "<g id=\"s2\"></g>\n</g>\n</svg>\n";
    const std::string composed = Compose(before + c.frame + after, insets);
    EXPECT_EQ(before + c.frame + kInset + after, composed) << c.name;
  }
  // Left out, each drawing waits in an empty group of its own; put back,
  // the SVG is the one composed whole.
  const std::string trade =
      "<svg>\n<g id=\"s1\"></g>\n<g id=\"s2\"></g>\n</svg>\n";
  const std::vector<Inset> two = {{"s2", "s1_nodes", kDrawing, {1.5, -2}},
                                  {"s1", "s1_nodes", kDrawing, {1.5, -2}}};
  std::vector<WaitingDrawing> waiting;
  const std::string places = Compose(trade, two, &waiting);
  EXPECT_EQ(
      "<svg>\n<g id=\"s1\"></g>\n<g id=\"s1__drawing\" class=\"waiting\"></g>\n"
      "<g id=\"s2\"></g>\n<g id=\"s2__drawing\" "
      "class=\"waiting\"></g>\n</svg>\n",
      places);
  ASSERT_EQ(2u, waiting.size());
  EXPECT_EQ("s1__drawing", waiting[0].place);
  EXPECT_EQ(kInset, waiting[0].group);
  EXPECT_EQ(Compose(trade, two), FillWaiting(places, waiting));
  // A frame Graphviz did not write gets no drawing; nothing else changes.
  const std::string other = "<svg><g id=\"s9\"></g></svg>";
  EXPECT_EQ(other, Compose(other, insets));
}

TEST(SvgAssemblyTest, SizeAndTitles) {
  EXPECT_EQ(20, SvgSize(kDrawing).width);
  EXPECT_EQ(30, SvgSize(kDrawing).height);
  EXPECT_EQ(0, SvgSize("<svg width=\"3\"/>").width);
  EXPECT_EQ("<g><path/></g>",
            WithoutTitles("<g><title>t1_s1</title>\n<path/></g>"));
}

}  // namespace
}  // namespace zemc
