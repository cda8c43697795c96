// zemflow as the user runs it: exit statuses, what each format holds, and
// the error lines of a document that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flowchart/zemflow_run_test.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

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

// Small documents written for the test, one node or step per line so that
// a test finds the line and column of the element an error is located at.
std::string NodeXml(int id, int type, const std::string& logic,
                    const std::string& desp = "n") {
  return "<Node><Id>" + std::to_string(id) + "</Id><Desp>" + desp +
         "</Desp><Target>m.f" + std::to_string(id) + "</Target><Type>" +
         std::to_string(type) +
         "</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
         "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
         "<Logic><Total>" +
         std::to_string(CountOccurrences(logic, "<RET")) + "</Total>" + logic +
         "</Logic></Node>\n";
}

// An entry, a call and its two exits.
std::string FourNodes() {
  return NodeXml(1, 2, "<RET1>2</RET1>") +
         NodeXml(2, 1, "<RET0>9</RET0><RET1>8</RET1>") +
         NodeXml(8, 3, "") + NodeXml(9, 4, "");
}

std::string StepXml(int id, int onTrue, int onFalse, const std::string& nodes,
                    int count = 4) {
  return "<Step><Id>" + std::to_string(id) + "</Id><Desp>s" +
         std::to_string(id) +
         "</Desp><Quote>0</Quote><RefImpl>none</RefImpl><True>" +
         std::to_string(onTrue) + "</True><False>" + std::to_string(onFalse) +
         "</False>\n<Implementation><Usage>1</Usage><Nodes><NodeTotal>" +
         std::to_string(count) + "</NodeTotal>\n" + nodes +
         "</Nodes></Implementation></Step>\n";
}

std::string TradeXml(const std::string& name, const std::string& steps,
                     int count = 1) {
  return "<Trade><Name>" + name +
         "</Name><Desp>d</Desp><CreateDate>c</CreateDate><ModifyDate>m"
         "</ModifyDate><RefDicts><Total>0</Total></RefDicts>\n<Regulation>"
         "<Steps><Total>" +
         std::to_string(count) + "</Total>\n" + steps +
         "</Steps></Regulation></Trade>\n";
}

std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The trades T1 and T2, and the Python `function` as the segment's one
// function when there is one.
std::string ProjectXml(const std::string& t1, const std::string& t2,
                       const std::string& function = "") {
  const std::string functions =
      function.empty()
          ? "<PyFunctions><Total>0</Total></PyFunctions>\n"
          : "<PyFunctions><Total>1</Total><PyFunction><Name>F</Name><Desp>f"
            "</Desp><CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>"
            "<Data>" +
                Hex(function) + "</Data></PyFunction></PyFunctions>\n";
  return "<Project><Name>P</Name><Desp>p</Desp><Author>a</Author>"
         "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
         "<Segments><Total>1</Total><Segment><Name>S</Name><Desp>s</Desp>\n" +
         functions + "<TFDS><Total>2</Total>\n" + t1 + t2 +
         "</TFDS></Segment></Segments></Project>\n";
}

// "LINE:COLUMN" of the first `piece` in `text`.
std::string PlaceOf(const std::string& text, const std::string& piece) {
  const size_t at = text.find(piece);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << piece;
    return "";
  }
  const size_t line = 1 + static_cast<size_t>(std::count(
                              text.begin(), text.begin() + at, '\n'));
  const size_t lineStart = text.rfind('\n', at);
  const size_t column =
      lineStart == std::string::npos ? at + 1 : at - lineStart;
  return std::to_string(line) + ":" + std::to_string(column);
}

// The part of a page about one diagram, or the errors outside them all.
std::string SectionOf(const std::string& page, const std::string& id) {
  const std::string start = id.empty()
                                ? "<section class=\"errors document\">"
                                : "<section class=\"diagram\" id=\"" + id;
  const size_t from = page.find(start);
  if (from == std::string::npos) return "";
  const size_t to = page.find(id.empty() ? "</section>" : "</section>\n</section>",
                              from);
  return page.substr(from, to - from);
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

// -p3 reads the document as zemc -p3 does: a name only Python 3 keeps for
// itself stops the reading, the user's Python is checked for Python 3,
// and what is written says how the document was read.
TEST(ZemflowTest, PythonThreeReadsAsZemcDoes) {
  const std::string cases = std::string(ZEMC_SOURCE_DIR) + "/tests/cases/";
  const std::string keyword = cases + "package-names-python3-keyword/source.xml";
  const std::string migrate = cases + "py3-migration-warnings/source.xml";
  TempDir dir;
  const struct {
    std::vector<std::string> words;
    int status;
    const char* held;  // in standard output, or standard error on failure
    const char* absent;
  } runs[] = {
      {{keyword, "--format", "json"}, 0, "\"python\": 2,", "cannot form"},
      {{keyword, "--format", "json", "-p3"}, 1, "Target(m.True) cannot form "
       "a Python name", "\"python\""},
      {{keyword, "--format", "json", "-p", "2"}, 0, "\"python\": 2,", "W2"},
      {{migrate, "--format", "json", "-vt"}, 0, "\"python\": 2,", "\"W201\""},
      {{migrate, "--format", "json", "-vt", "-p3"}, 0, "\"W201\"", "\"python\": 2"},
      {{migrate, "-vt", "-p3", "-o", "-"}, 0, "as zemc -p3 reads it", "W999"},
      {{migrate, "-vt", "-o", "-"}, 0, "<svg", "as zemc -p3 reads it"},
  };
  for (const auto& run : runs) {
    const ProcessResult result = Zemflow(run.words);
    SCOPED_TRACE(run.words.back());
    EXPECT_EQ(run.status, result.status) << result.err;
    const std::string& shown = run.status == 0 ? result.out : result.err;
    EXPECT_NE(std::string::npos, shown.find(run.held)) << shown.substr(0, 2000);
    EXPECT_EQ(std::string::npos, shown.find(run.absent));
  }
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
       {{"<section class=\"diagram\"", 2},
        {" stub\">\n<g id=\"a_", 2},
        {" stub flagged\">\n<g id=\"a_", 1}}},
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
  const size_t finding = page.find("<li class=\"finding\"");
  ASSERT_NE(std::string::npos, finding);
  EXPECT_LT(first, finding);
  EXPECT_LT(finding, second);
  EXPECT_EQ(1u, CountOccurrences(page, "<li class=\"finding\""));
  // In the findings, and in the details of the node.
  EXPECT_EQ(2u, CountOccurrences(page, "<span class=\"where\">" +
                                           std::to_string(line) + ":" +
                                           std::to_string(column) + "</span>"));
  const std::string item =
      page.substr(finding, page.find("</li>", finding) - finding);
  EXPECT_NE(std::string::npos, item.find("<span class=\"code\">W"));
  EXPECT_NE(std::string::npos, item.find("77"));  // the finding's text
  // The finding leads to the node it is about, and the node back to it.
  EXPECT_NE(std::string::npos, item.find("id=\"finding-t1-1\""));
  EXPECT_NE(std::string::npos,
            item.find("<a class=\"box\" href=\"#t1_s1_n2\">"));
  EXPECT_EQ(1u, CountOccurrences(page, "<g id=\"t1_s1_n2\" class=\"node "
                                       "argument_call flagged\">"));
  EXPECT_EQ(1u, CountOccurrences(page, "<li><a href=\"#finding-t1-1\">"));
  EXPECT_EQ(1u,
            CountOccurrences(page, "<span class=\"count\">1 finding</span>"));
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
                                       "does not have <a class=\"box\""));
  EXPECT_EQ(1u, CountOccurrences(
                    page, "<g id=\"t1_s9_n2\" class=\"node other_node\""));
}

// zemflow never writes over the document it reads, under any of its
// names; the refusal is one line, before anything is read or written.
TEST(ZemflowTest, OutputThatIsTheDocumentIsRefused) {
  TempDir dir;
  const std::string text = ReadFileBytes(Example("zbank.xml"));
  for (const char* name : {"doc.html", "d.svg", "doc.xml"}) {
    WriteFileBytes(dir.File(name), text);
  }
  ASSERT_EQ(0, symlink(dir.File("doc.xml").c_str(),
                       dir.File("link.html").c_str()));
  ASSERT_EQ(0, link(dir.File("doc.xml").c_str(), dir.File("hard.dot").c_str()));
  const std::string xml = dir.File("doc.xml");
  const std::string elsewhere = dir.path() + "/../" +
                                dir.path().substr(dir.path().rfind('/') + 1) +
                                "/./doc.xml";
  struct {
    std::vector<std::string> words;
    std::string document;  // the one that must stay as it was
    std::string message;
  } cases[] = {
      // The default OUT of a document named .html is the document.
      {{dir.File("doc.html")},
       dir.File("doc.html"),
       "OUT " + dir.File("doc.html") + " is the document " +
           dir.File("doc.html") + " itself; name another OUT with -o"},
      {{dir.File("d.svg"), "-o", dir.File("d.svg")},
       dir.File("d.svg"),
       "OUT " + dir.File("d.svg") + " is the document " + dir.File("d.svg") +
           " itself; name another OUT with -o"},
      {{xml, "--format", "text", "-o", elsewhere},
       xml,
       "OUT " + elsewhere + " is the document " + xml +
           " itself; name another OUT with -o"},
      {{xml, "-o", dir.File("link.html")},
       xml,
       "OUT " + dir.File("link.html") + " is the document " + xml +
           " itself; name another OUT with -o"},
      {{xml, "-o", dir.File("hard.dot")},
       xml,
       "OUT " + dir.File("hard.dot") + " is the document " + xml +
           " itself; name another OUT with -o"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Zemflow(c.words);
    EXPECT_EQ(2, run.status) << c.message;
    EXPECT_EQ("zemflow: " + c.message + "\n", run.err);
    EXPECT_EQ("", run.out) << c.message;
    // Compared whole, without printing a whole document on failure.
    EXPECT_TRUE(text == ReadFileBytes(c.document)) << c.message;
  }
  // Standard output sent to the end of the document.
  const ProcessResult appended = RunProcess(
      "/bin/sh", {"sh", "-c", "\"$0\" \"$1\" --format text -o - >>\"$1\"",
                  ZEMFLOW_BINARY, xml});
  EXPECT_EQ(2, appended.status);
  EXPECT_EQ("zemflow: standard output is the document " + xml +
                " itself; name another OUT with -o\n",
            appended.err);
  EXPECT_TRUE(text == ReadFileBytes(xml));
}

// Every chain of error lines the compile prints, those zemc reads past
// too, stands at the top of the trade or component it is located in, or of
// the page when it is in none, and on standard error as `zemc -w all`
// prints it. The chain that stops the compile says so. The picture stays
// useful, so the status is 0.
TEST(ZemflowTest, ErrorLinesOfTheCompileStandAtTheirPlace) {
  TempDir dir;
  const std::string fine = TradeXml("T1", StepXml(1, 0, 0, FourNodes()));
  const std::string package =
      "<Package><Name>K</Name><Desp>k</Desp><Total>1</Total>\n"
      "<Component><Id>1</Id><RefImpl>Good</RefImpl><Desp>g</Desp>"
      "<Implementation><Usage>1</Usage><Nodes><NodeTotal>2</NodeTotal>\n" +
      NodeXml(1, 2, "<RET1>2</RET1>") + NodeXml(2, 3, "") +
      "</Nodes></Implementation></Component>\n"
      "<Component><Id>2</Id><Desp>beyond Total</Desp></Component>\n"
      "</Package>\n";
  struct {
    const char* name;
    std::string text;
    std::string at;       // the element the chain is located at
    std::string section;  // the diagram it stands under; "" the page's top
    std::vector<std::string> chain;
    bool stops;
  } cases[] = {
      // The reader drops the rest of the node list, nodes 2, 8 and 9.
      {"id-1023.xml",
       ProjectXml(fine, TradeXml("T2", StepXml(1, 0, 0,
                                               NodeXml(1, 2, "<RET1>2</RET1>") +
                                                   NodeXml(1023, 1, "") +
                                                   FourNodes().substr(
                                                       FourNodes().find(
                                                           "<Node><Id>2<")),
                                               5))),
       "<Node><Id>1023<",
       "diagram-t2",
       {"ERROR: CODE=1743 DESP=Node Id(1023) out of Range(1~1023)",
        "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed"},
       false},
      {"two-entries.xml",
       ProjectXml(TradeXml("T1", StepXml(1, 0, 0,
                                         NodeXml(1, 2, "<RET1>2</RET1>") +
                                             NodeXml(5, 2, ""),
                                         2)),
                  TradeXml("T2", StepXml(1, 0, 0, FourNodes()))),
       "<Node><Id>5<",
       "diagram-t1",
       {"ERROR: CODE=1875 DESP=Multi-Entry not allowed",
        "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed"},
       false},
      // Refused when the script is written: the bare line comes first and
      // the chain is located at the trade the writer was in.
      {"jumps-to-itself.xml",
       ProjectXml(fine, TradeXml("T2", StepXml(1, 1, 1, FourNodes()))),
       "<Trade><Name>T2<",
       "diagram-t2",
       {"Trade(T2) Step(1) True and False EQU Self not Allowed!",
        "ERROR: CODE=3713 DESP=Build Trade(T2:d) steps failed",
        "ERROR: CODE=3559 DESP=(Project:p).(Segment:S) build failed",
        "ERROR: CODE=2255 DESP=ERROR: Write Segments failed",
        "ERROR: CODE=184 DESP=Build Python Script failure!"},
       true},
      {"no-entry.xml",
       ProjectXml(TradeXml("T1", StepXml(1, 0, 0,
                                         NodeXml(2, 1, "<RET1>8</RET1>") +
                                             NodeXml(8, 3, ""),
                                         2)),
                  TradeXml("T2", StepXml(1, 0, 0, FourNodes()))),
       "<Step><Id>1<",
       "diagram-t1",
       {"ERROR: CODE=3949 DESP=Build Trade(T1:d).Step(1) Nodes failed",
        "ERROR: CODE=3836 DESP=Build Step[1] failed",
        "ERROR: CODE=3713 DESP=Build Trade(T1:d) steps failed",
        "ERROR: CODE=3559 DESP=(Project:p).(Segment:S) build failed",
        "ERROR: CODE=2255 DESP=ERROR: Write Segments failed",
        "ERROR: CODE=184 DESP=Build Python Script failure!"},
       true},
      // A component beyond Total that fails is read past, and drawn nowhere.
      {"beyond-total.xml",
       package,
       "<Component><Id>2<",
       "",
       {"ERROR: Read [ Component[2].RefImpl ] failed",
        "ERROR: CODE=488 DESP=Read Section [ Component[1] ] failed"},
       false},
  };
  for (const auto& c : cases) {
    const std::string document = dir.File(c.name);
    WriteFileBytes(document, c.text);
    const std::string page = dir.File("page.html");
    const ProcessResult run = Zemflow({document, "-o", page});
    EXPECT_EQ(0, run.status) << c.name;
    EXPECT_EQ("", run.out) << c.name;

    // Standard error: the chain, its innermost error located.
    std::string lines;
    for (const std::string& line : c.chain) lines += line + "\n";
    const size_t firstError = lines.find("ERROR: ");
    const size_t descEnd = lines.find('\n', firstError);
    const size_t desp = lines.find("DESP=", firstError);
    const std::string innermost =
        desp < descEnd ? lines.substr(desp + 5, descEnd - desp - 5)
                       : lines.substr(firstError + 7, descEnd - firstError - 7);
    std::string expected = lines;
    expected.insert(firstError, document + ":" + PlaceOf(c.text, c.at) +
                                    ": error: " + innermost + "\n");
    EXPECT_EQ(expected, run.err) << c.name;

    // The page: the chain at the top of its section, before the picture.
    const std::string html = ReadFileBytes(page);
    const std::string section = SectionOf(html, c.section);
    ASSERT_NE("", section) << c.name;
    std::string pre = "<pre>";
    for (const std::string& line : c.chain) {
      pre += ReplaceAll(ReplaceAll(line, "<", "&lt;"), ">", "&gt;") + "\n";
    }
    pre += "</pre>";
    EXPECT_EQ(1u, CountOccurrences(html, pre)) << c.name;
    EXPECT_EQ(1u, CountOccurrences(section, pre)) << c.name;
    EXPECT_EQ(1u, CountOccurrences(
                      section, "<span class=\"where\">" +
                                   PlaceOf(c.text, c.at) + "</span>"))
        << c.name;
    EXPECT_EQ(1u, CountOccurrences(section, c.stops ? "<li class=\"error stops\">"
                                                    : "<li class=\"error "
                                                      "read_past\">"))
        << c.name;
    EXPECT_EQ(0u, CountOccurrences(section, "No findings.")) << c.name;
    if (!c.section.empty()) {
      EXPECT_LT(section.find(pre), section.find("<figure>")) << c.name;
    }
  }
}

// A trade without steps, or a component without nodes, says so in words
// instead of showing an empty picture.
TEST(ZemflowTest, NothingToDrawIsSaidInWords) {
  TempDir dir;
  struct {
    const char* name;
    std::string text;
    std::string section;
    std::string words;
  } cases[] = {
      {"no-steps.xml",
       ProjectXml(TradeXml("T1", "", 0),
                  TradeXml("T2", StepXml(1, 0, 0, FourNodes()))),
       "diagram-t1", "This trade has no steps."},
      {"no-nodes.xml",
       "<Package><Name>K</Name><Desp>k</Desp><Total>1</Total>\n"
       "<Component><Id>1</Id><RefImpl>Bare</RefImpl><Desp>b</Desp>"
       "<Implementation><Usage>0</Usage></Implementation></Component>\n"
       "</Package>\n",
       "diagram-c1", "This component has no nodes."},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir.File(c.name), c.text);
    const ProcessResult run =
        Zemflow({dir.File(c.name), "-o", dir.File("page.html")});
    EXPECT_EQ(0, run.status) << c.name << run.err;
    const std::string section =
        SectionOf(ReadFileBytes(dir.File("page.html")), c.section);
    EXPECT_EQ(1u, CountOccurrences(section, "<p class=\"empty\">" + c.words +
                                                "</p>"))
        << c.name;
    EXPECT_EQ(0u, CountOccurrences(section, "<figure>")) << c.name;
  }
}

// The text of a small document, written out whole; standard output and a
// file get the same, and --trade keeps the head, the segment and the one
// trade.
// Each step's jumps in the model are its own, whatever its Id shares with
// another's: step 1 lists its True and False, step 10 its end alone.
TEST(ZemflowTest, ModelListsEachStepsOwnJumps) {
  TempDir dir;
  const std::string document = dir.File("doc.xml");
  WriteFileBytes(document,
                 ProjectXml(TradeXml("T1",
                                     StepXml(1, 10, 0, FourNodes()) +
                                         StepXml(10, 0, 0, FourNodes()),
                                     2),
                            TradeXml("T2", "", 0), "def INLINE_F(r):\n"));
  const ProcessResult run = Zemflow({document, "--format", "json"});
  ASSERT_EQ(0, run.status) << run.err;
  const nlohmann::json model = nlohmann::json::parse(run.out);
  const nlohmann::json& steps = model["trades"][0]["steps"];
  ASSERT_EQ(2u, steps.size());
  std::vector<std::string> jumps[2];
  for (size_t i = 0; i < 2; ++i) {
    for (const nlohmann::json& jump : steps[i]["jumps"]) {
      jumps[i].push_back(jump["kind"].get<std::string>() + " " +
                         jump["to"].get<std::string>());
    }
  }
  EXPECT_EQ((std::vector<std::string>{"true t1_s10", "false t1_s1_end"}),
            jumps[0]);
  EXPECT_EQ((std::vector<std::string>{"end t1_s10_end"}), jumps[1]);
}

TEST(ZemflowTest, TextIsALinePerTradeStepAndNode) {
  TempDir dir;
  const std::string document = dir.File("doc.xml");
  WriteFileBytes(
      document,
      ProjectXml(TradeXml("T1", StepXml(3, 0, 7,
                                        NodeXml(1, 2, "<RET1>2</RET1>") +
                                            NodeXml(2, 1,
                                                    "<RET0>9</RET0>"
                                                    "<RET7>9</RET7>",
                                                    "say \"hi\"\tnow\x7F") +
                                            NodeXml(9, 4, ""),
                                        3)),
                 TradeXml("T2", "", 0),
                 "def INLINE_F(__REQ__,__RSP__):\r\n\r\n    return 1\n"));
  const std::string head =
      "Project \"P\" desp=\"p\" author=\"a\"\n"
      "Segment \"S\" desp=\"s\"\n"
      "  PyFunction \"F\" desp=\"f\"\n"
      "      def INLINE_F(__REQ__,__RSP__):\n"
      "\n"
      "          return 1\n";
  const std::string t1 =
      "  Trade \"T1\" desp=\"d\"\n"
      "    Step 3 desp=\"s3\" true=0 false=7 quote=0 usage=1\n"
      "      Node 1 type=2 desp=\"n\" level=0 style=0 in=() out=() RET1=2\n"
      "      Node 2 type=1 desp=\"say \\\"hi\\\"\\tnow\\x7F\" "
      "target=\"m.f2\" level=0 style=0 in=() out=() RET0=9 RET7=9\n"
      "      Node 9 type=4 desp=\"n\" level=0 style=0 in=() out=()\n";
  const std::string t2 =
      "  Trade \"T2\" desp=\"d\"\n"
      "    (no steps)\n";
  const ProcessResult toStandardOutput =
      Zemflow({document, "--format", "text"});
  EXPECT_EQ(0, toStandardOutput.status) << toStandardOutput.err;
  ExpectSameText(head + t1 + t2, toStandardOutput.out, "standard output");
  const ProcessResult toFile =
      Zemflow({document, "--format=text", "-o", dir.File("doc.flow")});
  EXPECT_EQ(0, toFile.status) << toFile.err;
  EXPECT_EQ("", toFile.out);
  ExpectSameText(head + t1 + t2, ReadFileBytes(dir.File("doc.flow")), "file");
  const ProcessResult one =
      Zemflow({document, "--format", "text", "-o", "-", "--trade", "T2"});
  EXPECT_EQ(0, one.status) << one.err;
  ExpectSameText(head + t2, one.out, "--trade T2");
}

// What the text is for: a small edit of a document is one changed line.
TEST(ZemflowTest, EachSmallEditChangesOneLineOfText) {
  TempDir dir;
  const std::string original = ReadFileBytes(Example("zbank.xml"));
  struct {
    const char* what;
    std::string from;
    std::string to;
    std::string changedLine;  // a piece of the one line that changes
  } cases[] = {
      {"a node's jump", "<RET0>9</RET0>", "<RET0>2</RET0>", " RET0=2 RET1=8"},
      {"a step's jump", "<False>9</False>", "<False>2</False>", " false=2 "},
      {"a Desp", Utf8ToGbk("<Desp>查询成功</Desp>"),
       Utf8ToGbk("<Desp>查询完成</Desp>"), "desp=\"查询完成\""},
      {"a PyFunction line", Hex("500000\n"), Hex("400000\n"),
       "amount <= 400000"},
      {"a field", "<Length>19</Length>", "<Length>20</Length>", " length=20 "},
  };
  WriteFileBytes(dir.File("before.xml"), original);
  const ProcessResult before =
      Zemflow({dir.File("before.xml"), "--format", "text"});
  ASSERT_EQ(0, before.status) << before.err;
  const auto lines = [](const std::string& text) {
    std::vector<std::string> split;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      split.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return split;
  };
  for (const auto& c : cases) {
    const size_t at = original.find(c.from);
    ASSERT_NE(std::string::npos, at) << c.what;
    std::string edited = original;
    edited.replace(at, c.from.size(), c.to);
    WriteFileBytes(dir.File("after.xml"), edited);
    const ProcessResult after =
        Zemflow({dir.File("after.xml"), "--format", "text"});
    ASSERT_EQ(0, after.status) << c.what << after.err;
    EXPECT_EQ("", after.err) << c.what;
    const std::vector<std::string> was = lines(before.out);
    const std::vector<std::string> is = lines(after.out);
    ASSERT_EQ(was.size(), is.size()) << c.what;
    std::vector<size_t> changed;
    for (size_t i = 0; i < was.size(); ++i) {
      if (was[i] != is[i]) changed.push_back(i);
    }
    ASSERT_EQ(1u, changed.size()) << c.what;
    EXPECT_NE(std::string::npos, is[changed[0]].find(c.changedLine))
        << c.what << ": " << is[changed[0]];
  }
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
  EXPECT_EQ(99u, CountOccurrences(svg, "class=\"edge true "));
}

// -o DIR/: an index and a page per trade, linked both ways, or a file of
// the format per trade; OUT a directory already there needs no '/'.
TEST(ZemflowTest, DirectoryGetsAPagePerTrade) {
  TempDir dir;
  ASSERT_EQ(0, mkdir(dir.File("there").c_str(), 0700));
  const struct {
    std::vector<std::string> args;
    const char* directory;
    // Each file with the parts it holds; the links between pages stand
    // above and below the diagram.
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    std::vector<std::string> absent;
  } cases[] = {
      {{Example("zbank.xml"), "-o", dir.File("pages/")},
       "pages",
       {{"index.html",
         {"<a href=\"t1.html#diagram-t1\">Q100</a>",
          "<a href=\"t2.html#diagram-t2\">W200</a>"}},
        {"t1.html",
         {"<section class=\"diagram\" id=\"diagram-t1\"",
          "<a href=\"index.html\">\xE2\x86\x91 Contents</a>",
          "<a href=\"t2.html\">Trade W200 \xE2\x86\x92</a>",
          "<title>Q100 \xE2\x80\x94 ZBANK"}},
        {"t2.html",
         {"<section class=\"diagram\" id=\"diagram-t2\"",
          "<a href=\"t1.html\">\xE2\x86\x90 Trade Q100</a>"}}},
       {}},
      {{Example("zbank.xml"), "--trade", "W200", "-o", dir.File("there")},
       "there",
       {{"index.html", {"<a href=\"t2.html#diagram-t2\">W200</a>"}},
        {"t2.html", {"<section class=\"diagram\" id=\"diagram-t2\""}}},
       {"t1.html"}},
      {{Example("zbank.xml"), "--format", "svg", "-o", dir.File("svg/")},
       "svg",
       {{"t1.svg", {"<g id=\"t1\" class=\"graph\""}},
        {"t2.svg", {"<g id=\"t2\" class=\"graph\""}}},
       {"index.html"}},
      {{Example("bankpkg.xml"), "--format", "dot", "-o", dir.File("dot/")},
       "dot",
       {{"c1.dot", {"digraph c1 {"}}, {"c2.dot", {"digraph c2 {"}}},
       {"index.html", "c1.html"}},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Zemflow(c.args);
    ASSERT_EQ(0, run.status) << c.directory << run.err;
    EXPECT_EQ("", run.err) << c.directory;
    for (const auto& file : c.files) {
      const std::string path = dir.File(c.directory) + "/" + file.first;
      ASSERT_TRUE(FileExists(path)) << path;
      const std::string written = ReadFileBytes(path);
      for (const std::string& part : file.second) {
        const size_t times = part.compare(0, 9, "<a href=\"") == 0 &&
                                     file.first != "index.html"
                                 ? 2
                                 : 1;
        EXPECT_EQ(times, CountOccurrences(written, part))
            << path << ": " << part;
      }
      EXPECT_GE(1u, CountOccurrences(written, "<section class=\"diagram\""))
          << path;
    }
    for (const std::string& name : c.absent) {
      EXPECT_FALSE(FileExists(dir.File(c.directory) + "/" + name)) << name;
    }
  }
}

TEST(ZemflowTest, DirectoryThatCannotBeWrittenOrHoldsTheDocument) {
  TempDir dir;
  // A document named like one of the pages: refused before anything is
  // written.
  ASSERT_EQ(0, mkdir(dir.File("pages").c_str(), 0700));
  const std::string document = dir.File("pages/t2.html");
  const std::string text = ReadFileBytes(Example("zbank.xml"));
  WriteFileBytes(document, text);
  const ProcessResult refused = Zemflow({document, "-o", dir.File("pages/")});
  EXPECT_EQ(2, refused.status);
  EXPECT_EQ("zemflow: OUT " + dir.File("pages/t2.html") +
                " is the document " + document +
                " itself; name another OUT with -o\n",
            refused.err);
  EXPECT_FALSE(FileExists(dir.File("pages/index.html")));
  EXPECT_FALSE(FileExists(dir.File("pages/t1.html")));
  EXPECT_TRUE(text == ReadFileBytes(document));
  // A directory whose parent is not there.
  const std::string deep = dir.File("no/such/");
  const ProcessResult missing = Zemflow({Example("zbank.xml"), "-o", deep});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("zemflow: cannot make the directory " + deep +
                ": No such file or directory\n",
            missing.err);
  const ProcessResult text_dir =
      Zemflow({Example("zbank.xml"), "--format", "text", "-o", dir.path()});
  EXPECT_EQ(2, text_dir.status);
  EXPECT_EQ(1u, CountOccurrences(text_dir.err, "is a directory"));
}

// The details of a node hold every field the document gives it, and for
// an inline call the function's Python, decoded from GBK, numbered.
TEST(ZemflowTest, DetailsHoldWhatTheNodeHolds) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string box;
    std::vector<std::string> parts;
  } cases[] = {
      {{Example("zbank.xml")},
       "t2_s2_n3",
       {"<summary><span class=\"context\">Trade W200 \xC2\xB7 Step 2 "
        "\xC2\xB7 </span>Node 3 \xE6\xA0\xA1\xE9\xAA\x8C\xE5\x8F\x96\xE6\xAC\xBE"
        "\xE9\x87\x91\xE9\xA2\x9D</summary>",
        "<tr><th>Type</th><td>5 (inline call)</td></tr>",
        "<tr><th>Target</th><td>CheckAmount</td></tr>",
        "<tr><th>InArgs</th><td class=\"none\">none</td></tr>",
        "<tr><th>Logic</th><td><ol><li><code><a class=\"jump\" "
        "href=\"#t2_s2_n21\">RET0 \xE2\x86\x92 21 ",
        "<tr><th>IsDebug</th><td>0</td></tr>",
        "<p class=\"function\">Inline function <code>CheckAmount</code>:</p>",
        "<pre class=\"code\"><span class=\"number\">1</span>def "
        "INLINE_CheckAmount(__REQ__,__RSP__):\n<span "
        "class=\"number\">2</span>    # \xE5\x8F\x96\xE6\xAC\xBE",
        "<span class=\"number\">7</span>    return amount &gt; 0 and amount "
        "&lt;= 500000\n</pre>",
        "<a href=\"#t2_s2_n3\">\xE2\x86\x92 in the diagram</a>"}},
      {{Example("zbank.xml")},
       "t1_s1_n2",
       {"<tr><th>Target</th><td>acct.GetBalance</td></tr>",
        "<tr><th>IsDebug</th><td>0</td></tr>"}},
      {{Example("zbank.xml"), "-vt"},
       "t1_s1_n2",
       {"<tr><th>InArgs</th><td><ol><li><code>__REQ__[&quot;acct_no&quot;]"
        "</code></li></ol></td></tr>",
        "<tr><th>OutArgs</th><td><ol><li><code>__RSP__[&quot;acct_name&quot;]"
        "</code></li><li><code>__RSP__[&quot;balance&quot;]</code></li>",
        "<tr><th>IsDebug</th><td>1</td></tr>",
        "<tr><th>Debug Codes</th><td><ol><li><code>__RSP__[&quot;virtual&quot;]"
        " = &quot;Y&quot;</code></li></ol></td></tr>"}},
      {{Example("zbank.xml")},
       "t2_s1",
       {"<tr><th>RefImpl</th><td>bankpkg.CheckAccount</td></tr>",
        "<tr><th>True</th><td><a class=\"jump\" href=\"#t2_s2\">Step "
        "2</a></td></tr>"}},
      // A step of nodes opens from its frame.
      {{Example("zbank.xml")},
       "t2_s2",
       {"<summary><span class=\"context\">Trade W200 \xC2\xB7 "
        "</span>Step 2 \xE6\xA0\xA1\xE9\xAA\x8C",
        "<tr><th>True</th><td><a class=\"jump\" href=\"#t2_s3\">Step "
        "3</a></td></tr>",
        "<tr><th>False</th><td><a class=\"jump\" href=\"#t2_s9\">Step "
        "9</a></td></tr>",
        // Every node or step that leads here, with how.
        "<p class=\"reached\">Reached from</p>"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-o");
    args.push_back(dir.File("page.html"));
    const ProcessResult run = Zemflow(args);
    ASSERT_EQ(0, run.status) << run.err;
    const std::string page = ReadFileBytes(dir.File("page.html"));
    const std::string open = "<details class=\"box\" data-box=\"" + c.box + "\">";
    const size_t from = page.find(open);
    ASSERT_NE(std::string::npos, from) << c.box;
    const std::string details =
        page.substr(from, page.find("</details>", from) - from);
    for (const std::string& part : c.parts) {
      EXPECT_EQ(1u, CountOccurrences(details, part)) << c.box << ": " << part;
    }
    // The box links to its details.
    EXPECT_EQ(1u,
              CountOccurrences(page, "xlink:href=\"#details-" + c.box + "\""));
  }
}

// --package names the Package document whose components the trades call:
// each call links to the component on that document's page, from where
// the pages are written.
TEST(ZemflowTest, PackageLinksComponentCalls) {
  TempDir dir;
  const std::string package = dir.File("bankpkg.xml");
  WriteFileBytes(package, ReadFileBytes(Example("bankpkg.xml")));
  const std::string debit =
      "Calls the component <a href=\"bankpkg.html#diagram-c2\">Debit</a>";
  const std::string check =
      "Calls the component <a href=\"bankpkg.html#diagram-c1\">CheckAccount"
      "</a>";
  ProcessResult run = Zemflow({Example("zbank.xml"), "--package", package,
                               "-o", dir.File("bank.html")});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  std::string page = ReadFileBytes(dir.File("bank.html"));
  EXPECT_EQ(1u, CountOccurrences(page, debit));
  EXPECT_EQ(1u, CountOccurrences(page, check));
  run = Zemflow({Example("zbank.xml"), "--package", package, "-o",
                 dir.File("pages/")});
  ASSERT_EQ(0, run.status) << run.err;
  page = ReadFileBytes(dir.File("pages/t2.html"));
  EXPECT_EQ(1u, CountOccurrences(page, "<a href=\"../bankpkg.html#diagram-c2\">"));
  // Without --package the calls name their component in words only.
  run = Zemflow({Example("zbank.xml"), "-o", dir.File("plain.html")});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(0u, CountOccurrences(ReadFileBytes(dir.File("plain.html")),
                                 "Calls the component"));
  // A project is no package; a package that cannot be read says why.
  run = Zemflow({Example("zbank.xml"), "--package", Example("zbank.xml"), "-o",
                 dir.File("wrong.html")});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(0u, run.err.find("zemflow: --package names a Package document, "
                             "but "));
  EXPECT_FALSE(FileExists(dir.File("wrong.html")));
  run = Zemflow({Example("zbank.xml"), "--package", dir.File("none.xml"), "-o",
                 dir.File("wrong.html")});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(ZemcChain("-m3", dir.File("none.xml"), dir), run.err);
  EXPECT_NE("", run.err);
  EXPECT_FALSE(FileExists(dir.File("wrong.html")));
}

}  // namespace
}  // namespace zemc_test
