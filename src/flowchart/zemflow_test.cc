// zemflow as the user runs it: exit statuses, what each format holds, and
// the error lines of a document that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/harness.h"

namespace zemc_test {
namespace {

std::string Example(const char* name) {
  return std::string(ZEMC_SOURCE_DIR) + "/examples/" + name;
}

ProcessResult Zemflow(std::vector<std::string> args) {
  args.insert(args.begin(), "zemflow");
  return RunProcess(ZEMFLOW_BINARY, args);
}

// zemc's output for a document without its progress lines: the chain
// zemflow must print for it.
std::string ZemcChain(const std::string& mode, const std::string& document,
                      const TempDir& dir) {
  const ProcessResult zemc = RunProcess(
      ZEMC_BINARY, {"zemc", mode, "-s" + document, "-d" + dir.File("z.py")});
  std::string chain;
  size_t start = 0;
  while (start < zemc.out.size()) {
    size_t end = zemc.out.find('\n', start);
    end = end == std::string::npos ? zemc.out.size() : end + 1;
    if (zemc.out.compare(start, 5, "ZEMC:") != 0) {
      chain += zemc.out.substr(start, end - start);
    }
    start = end;
  }
  return chain;
}

TEST(ZemflowTest, UnreadableDocumentsPrintZemcsChainAndWriteNothing) {
  TempDir dir;
  struct {
    const char* name;
    const char* mode;
    std::string text;
  } cases[] = {
      {"missing.xml", "-m2", ""},
      {"empty-project.xml", "-m2", "<Project></Project>"},
      {"not-gbk.xml", "-m2", "<Project><Name>\xFF\xFF</Name></Project>"},
      {"bad-utf8.xml", "-m2",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project>\xC3</Project>"},
      {"short-package.xml", "-m3",
       "<Package><Name>K</Name><Desp>d</Desp><Total>2</Total></Package>"},
  };
  for (const auto& c : cases) {
    const std::string document = dir.File(c.name);
    if (!c.text.empty()) WriteFileBytes(document, c.text);
    const std::string page = dir.File("page.html");
    const ProcessResult run = Zemflow({document, "-o", page});
    EXPECT_EQ(1, run.status) << c.name;
    EXPECT_EQ("", run.out) << c.name;
    const std::string chain = ZemcChain(c.mode, document, dir);
    EXPECT_NE("", chain) << c.name;
    EXPECT_EQ(chain, run.err) << c.name;
    EXPECT_FALSE(FileExists(page)) << c.name;
  }
}

TEST(ZemflowTest, BadCommandLinesGiveTheUsageAndStatusTwo) {
  TempDir dir;
  const std::string page = dir.File("page.html");
  // An empty OUT is no request for the default beside the document.
  const std::string document = dir.File("bank.xml");
  WriteFileBytes(document, ReadFileBytes(Example("zbank.xml")));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-x", Example("zbank.xml")},
      {document, "-o", ""},
      {document, "-o="},
      {Example("zbank.xml"), "-o", dir.File("page.png")},
      {Example("zbank.xml"), "-o", page, "--trade", "NOPE"},
      {Example("zbank.xml"), "-o", page, "--component", "Debit"},
      {Example("bankpkg.xml"), "-o", page, "--trade", "W200"},
  };
  for (const auto& words : cases) {
    const ProcessResult run = Zemflow(words);
    std::string what = "words:";
    for (const std::string& word : words) what += " [" + word + "]";
    EXPECT_EQ(2, run.status) << what;
    EXPECT_EQ(0u, run.err.find("zemflow: ")) << what;
    EXPECT_EQ(1u, CountOccurrences(run.err, "usage: zemflow DOCUMENT")) << what;
    EXPECT_EQ("", run.out) << what;
    EXPECT_FALSE(FileExists(page)) << what;
    EXPECT_FALSE(FileExists(dir.File("bank.html"))) << what;
  }
  const ProcessResult help = Zemflow({"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("usage: zemflow DOCUMENT"));
  EXPECT_EQ("", help.err);
}

TEST(ZemflowTest, OutputThatCannotBeWrittenIsStatusOne) {
  TempDir dir;
  const std::string page = dir.File("no-such-directory/page.html");
  const ProcessResult run = Zemflow({Example("zbank.xml"), "-o", page});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("zemflow: cannot write " + page + ": No such file or directory\n",
            run.err);
  EXPECT_EQ("", run.out);
}

TEST(ZemflowTest, PageBesideTheDocumentByDefault) {
  TempDir dir;
  const std::string document = dir.File("bank.xml");
  WriteFileBytes(document, ReadFileBytes(Example("zbank.xml")));
  const ProcessResult run = Zemflow({document});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.out);
  EXPECT_EQ("", run.err);
  const std::string page = ReadFileBytes(dir.File("bank.html"));
  EXPECT_EQ(2u, CountOccurrences(page, "<section class=\"diagram\""));
  EXPECT_EQ(2u, CountOccurrences(page, "<figure>\n<svg width="));
  EXPECT_EQ(1u, CountOccurrences(page, "<g id=\"t1\" class=\"graph\""));
  EXPECT_EQ(1u, CountOccurrences(page, "<g id=\"t2\" class=\"graph\""));
  EXPECT_EQ(1u,
            CountOccurrences(page, "储蓄业务流程示例"));  // GBK became UTF-8
  EXPECT_EQ(0u, CountOccurrences(page, " stub\""));
}

TEST(ZemflowTest, EachFormatHoldsWhatItShould) {
  TempDir dir;
  struct {
    std::vector<std::string> args;
    const char* output;
    std::vector<std::pair<std::string, size_t>> parts;  // text, times
  } cases[] = {
      {{Example("zbank.xml"), "-vt"},
       "all.html",
       {{"<section class=\"diagram\"", 2}, {" stub\"", 3}}},
      {{Example("zbank.xml"), "--trade", "W200"},
       "w200.html",
       {{"<section class=\"diagram\"", 1},
        {"id=\"diagram-t2\"", 1},
        {"#diagram-t1", 0}}},
      {{Example("zbank.xml")},
       "first.svg",
       {{"<?xml", 1},
        {"<svg ", 1},
        {"<g id=\"t1\" class=\"graph\"", 1},
        {"<g id=\"t1_s1_nodes\" class=\"graph\"", 1},
        {"<g id=\"t2", 0}}},
      {{Example("zbank.xml"), "--trade", "W200"},
       "w200.svg",
       {{"<svg ", 1}, {"<g id=\"t2\" class=\"graph\"", 1}}},
      {{Example("zbank.xml")},
       "all.dot",
       {{"digraph t1 {", 1}, {"digraph t2 {", 1}, {"pos=", 0}}},
      {{Example("bankpkg.xml")},
       "package.html",
       {{"<span class=\"kind\">Component</span>", 2}, {"Segment", 0}}},
      {{Example("bankpkg.xml"), "--component", "Debit"},
       "debit.dot",
       {{"digraph c2 {", 1}, {"digraph", 1}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-o");
    args.push_back(dir.File(c.output));
    const ProcessResult run = Zemflow(args);
    ASSERT_EQ(0, run.status) << c.output << run.err;
    EXPECT_EQ("", run.err) << c.output;
    const std::string written = ReadFileBytes(dir.File(c.output));
    for (const auto& part : c.parts) {
      EXPECT_EQ(part.second, CountOccurrences(written, part.first))
          << c.output << ": " << part.first;
    }
  }
}

// A jump to a node the step does not have: a red marker in the diagram, and
// the flow check's finding under its trade, at the node's line and column.
TEST(ZemflowTest, FindingsStandUnderTheirTrade) {
  TempDir dir;
  std::string document = ReadFileBytes(Example("zbank.xml"));
  const std::string jump = "<RET0>9</RET0>";
  const size_t at = document.find(jump);
  ASSERT_NE(std::string::npos, at);
  document.replace(at, jump.size(), "<RET0>77</RET0>");
  const size_t node = document.rfind("<Node>", at);
  const size_t line = 1 + static_cast<size_t>(std::count(
                              document.begin(), document.begin() + node, '\n'));
  const size_t column = node - document.rfind('\n', node);
  WriteFileBytes(dir.File("faulty.xml"), document);

  const ProcessResult run =
      Zemflow({dir.File("faulty.xml"), "-o", dir.File("faulty.html")});
  ASSERT_EQ(0, run.status) << run.err;
  const std::string page = ReadFileBytes(dir.File("faulty.html"));
  const size_t first = page.find("id=\"diagram-t1\"");
  const size_t second = page.find("id=\"diagram-t2\"");
  const size_t finding = page.find("<li class=\"finding\">");
  ASSERT_NE(std::string::npos, finding);
  EXPECT_LT(first, finding);
  EXPECT_LT(finding, second);
  EXPECT_EQ(1u, CountOccurrences(page, "<li class=\"finding\">"));
  EXPECT_EQ(1u, CountOccurrences(page, "<span class=\"where\">" +
                                           std::to_string(line) + ":" +
                                           std::to_string(column) + "</span>"));
  const std::string item =
      page.substr(finding, page.find("</li>", finding) - finding);
  EXPECT_NE(std::string::npos, item.find("<span class=\"code\">W"));
  EXPECT_NE(std::string::npos, item.find("77"));  // the finding's text
  EXPECT_EQ(1u,
            CountOccurrences(
                page, "<g id=\"t1_s1_missing_n77\" class=\"node missing\""));
  EXPECT_EQ(1u, CountOccurrences(page, "<p class=\"none\">No findings.</p>"));
}

// A finding's text as the flow checks made it, nothing after it: the page
// blanks control characters, so a NUL kept in the text would show only as
// a space before "</li>". A node of a Type no writer knows is still drawn,
// in a box of its own kind.
TEST(ZemflowTest, FindingTextsAndNodesOfUnknownTypeComeThroughWhole) {
  TempDir dir;
  std::string document = ReadFileBytes(Example("zbank.xml"));
  const size_t jump = document.find("<RET0>9</RET0>");
  ASSERT_NE(std::string::npos, jump);
  document.replace(jump, 14, "<RET0>77</RET0>");
  const size_t type = document.find("<Type>11</Type>", jump);
  ASSERT_NE(std::string::npos, type);
  document.replace(type, 15, "<Type>9</Type>");
  WriteFileBytes(dir.File("odd.xml"), document);

  const ProcessResult run =
      Zemflow({dir.File("odd.xml"), "-o", dir.File("odd.html")});
  ASSERT_EQ(0, run.status) << run.err;
  const std::string page = ReadFileBytes(dir.File("odd.html"));
  EXPECT_EQ(std::string::npos, page.find('\0'));
  EXPECT_EQ(1u, CountOccurrences(page, "RET0 jumps to node 77, which the step "
                                       "does not have</li>"));
  EXPECT_EQ(1u, CountOccurrences(
                    page, "<g id=\"t1_s9_n2\" class=\"node other_node\""));
}

// A long trade: 100 steps, every fifth calling a component, the others of
// 30 nodes whose calls all fail over to the false exit. Laid out as one
// graph this took Graphviz time growing with the square of the trade;
// a step at a time it takes a second or two.
TEST(ZemflowTest, LongTradeIsDrawnWhole) {
  TempDir dir;
  const std::string document = dir.File("long.xml");
  const ProcessResult generated =
      RunProcess(DOCGEN_BINARY, {"docgen", "project", "--segments", "1",
                                 "--trades", "1", "--functions", "1", "--steps",
                                 "100", "--nodes", "30", "-o", document});
  ASSERT_EQ(0, generated.status) << generated.err;
  const ProcessResult run = Zemflow({document, "-o", dir.File("long.svg")});
  ASSERT_EQ(0, run.status) << run.err;
  const std::string svg = ReadFileBytes(dir.File("long.svg"));
  EXPECT_EQ(80u, CountOccurrences(svg, "class=\"node step\""));
  EXPECT_EQ(80u, CountOccurrences(svg, "_nodes\" class=\"graph\""));
  EXPECT_EQ(20u, CountOccurrences(svg, "class=\"node reference_step\""));
  EXPECT_EQ(80u, CountOccurrences(svg, "class=\"node entry\""));
  EXPECT_EQ(80u,
            CountOccurrences(svg, "class=\"node placeholder unreachable\""));
  EXPECT_EQ(99u, CountOccurrences(svg, "class=\"edge true\""));
}

}  // namespace
}  // namespace zemc_test
