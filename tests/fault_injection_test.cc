// Memory and disk running out at every point of a compile: the 1st, 2nd,
// ... allocation of the pool fails, or the 1st, 2nd, ... write of the
// script, until a compile gets through. Every failure must fail the stage
// that met it with the chain of lines from that place outwards, and leave
// no script (reading) or a prefix of the whole script (writing).
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

using zemc_fuzz::Input;
using zemc_fuzz::Mode;
using zemc_fuzz::Outcome;

// A project that reaches every allocation site of the readers: a function
// with its source, a dictionary with a request and a response field, a
// step that calls a component and a step of nodes of every kind, one of
// them a debug node whose texts are hexadecimal (read in virtual mode).
const char kProject[] =
    "<Project><Name>FAULTS</Name><Desp>every site</Desp><Author>me</Author>"
    "<CreateDate>2024-01-01</CreateDate><ModifyDate>2024-01-02</ModifyDate>\n"
    "<Segments><Total>1</Total><Segment><Name>SEG</Name><Desp>segment</Desp>\n"
    "<PyFunctions><Total>1</Total><PyFunction><Name>Check</Name>"
    "<Desp>check</Desp><CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>"
    "<Data>64656620494E4C494E455F436865636B285F5F5245515F5F2C5F5F5253505F5F29"
    "3A0A2020202072657475726E20310A</Data></PyFunction></PyFunctions>\n"
    "<TFDS><Total>1</Total><Trade><Name>T100</Name><Desp>trade</Desp>"
    "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
    "<RefDicts><Total>1</Total><Context><Id>1</Id><Desp>context</Desp>"
    "<Request><Total>1</Total><Field><Name>acct</Name><Outside>ACCT</Outside>"
    "<Desp>account</Desp><Type>1</Type><Length>20</Length>"
    "<Optional>0</Optional><Default>0</Default></Field></Request>"
    "<Respon><Total>1</Total><Field><Name>bal</Name><Outside>BAL</Outside>"
    "<Desp>balance</Desp><Type>2</Type><Length>12</Length>"
    "<Optional>1</Optional><Default>0</Default></Field></Respon>"
    "</Context></RefDicts>\n"
    "<Regulation><Steps><Total>2</Total>\n"
    "<Step><Id>1</Id><Desp>check</Desp><Quote>1</Quote>"
    "<RefImpl>pkg.Check</RefImpl><True>2</True><False>0</False>"
    "<Implementation><Usage>0</Usage></Implementation></Step>\n"
    "<Step><Id>2</Id><Desp>nodes</Desp><Quote>0</Quote><RefImpl>none</RefImpl>"
    "<True>0</True><False>0</False><Implementation><Usage>1</Usage>"
    "<Nodes><NodeTotal>8</NodeTotal>\n"
    "<Node><Id>1</Id><Desp>N1@start</Desp><Target>s</Target><Type>2</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>1</Total><RET1>6</RET1></Logic></Node>\n"
    "<Node><Id>6</Id><Desp>handler</Desp><Target>h</Target><Type>6</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>2</RET1></Logic></Node>\n"
    "<Node><Id>2</Id><Desp>inline</Desp><Target>Check</Target><Type>5</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>3</RET1></Logic></Node>\n"
    "<Node><Id>3</Id><Desp>list</Desp><Target>m.f</Target><Type>1</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>1</Total><Arg>__REQ__[\"a\"]</Arg></InArgs>"
    "<OutArgs><Total>1</Total><Arg>\"k\"</Arg></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>4</RET1></Logic></Node>\n"
    "<Node><Id>4</Id><Desp>fake</Desp><Target>m.g</Target><Type>11</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>1</IsDebug>"
    "<Debug><Result>1</Result><Return>#5B315D</Return><Codes><Total>2</Total>"
    "<Code>#70617373</Code><Code>pass</Code></Codes></Debug>"
    "<InArgs><Total>0</Total></InArgs>"
    "<OutArgs><Total>1</Total><Arg>__RSP__[\"v\"]</Arg></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>5</RET1></Logic></Node>\n"
    "<Node><Id>5</Id><Desp>component</Desp><Target>pkg.Other</Target>"
    "<Type>7</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>8</RET1></Logic></Node>\n"
    "<Node><Id>8</Id><Desp>done</Desp><Target>d</Target><Type>3</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>0</Total></Logic></Node>\n"
    "<Node><Id>9</Id><Desp>failed</Desp><Target>f</Target><Type>4</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>0</Total></Logic></Node>\n"
    "</Nodes></Implementation></Step></Steps></Regulation></Trade></TFDS>"
    "</Segment></Segments></Project>\n";

// A package whose one component has nodes of every kind.
const char kPackage[] =
    "<Package><Name>pkg</Name><Desp>every site</Desp><Total>1</Total>\n"
    "<Component><Id>1</Id><RefImpl>Check</RefImpl><Desp>component</Desp>"
    "<Implementation><Usage>1</Usage><Nodes><NodeTotal>8</NodeTotal>\n"
    "<Node><Id>1</Id><Desp>start</Desp><Target>s</Target><Type>2</Type>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>1</Total><RET1>6</RET1></Logic></Node>\n"
    "<Node><Id>6</Id><Desp>handler</Desp><Target>h</Target><Type>6</Type>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>2</RET1></Logic></Node>\n"
    "<Node><Id>2</Id><Desp>list</Desp><Target>m.f</Target><Type>1</Type>"
    "<InArgs><Total>1</Total><Arg>__REQ__[\"a\"]</Arg></InArgs>"
    "<OutArgs><Total>1</Total><Arg>\"k\"</Arg></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>3</RET1></Logic></Node>\n"
    "<Node><Id>3</Id><Desp>inline</Desp><Target>Check</Target><Type>5</Type>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>4</RET1></Logic></Node>\n"
    "<Node><Id>4</Id><Desp>call</Desp><Target>m.g</Target><Type>11</Type>"
    "<InArgs><Total>0</Total></InArgs>"
    "<OutArgs><Total>1</Total><Arg>__RSP__[\"v\"]</Arg></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>5</RET1></Logic></Node>\n"
    "<Node><Id>5</Id><Desp>component</Desp><Target>pkg.Other</Target>"
    "<Type>7</Type><InArgs><Total>0</Total></InArgs>"
    "<OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>8</RET1></Logic></Node>\n"
    "<Node><Id>8</Id><Desp>done</Desp><Target>d</Target><Type>3</Type>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>0</Total></Logic></Node>\n"
    "<Node><Id>9</Id><Desp>failed</Desp><Target>f</Target><Type>4</Type>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>0</Total></Logic></Node>\n"
    "</Nodes></Implementation></Component></Package>\n";

// A failed stage closes its chain with one of these lines: the build line when reading the
// document failed, the write line when the script could not be written. Both project modes share
// this pair. The tests compare the text exactly, so the code number has to match what the compiler
// prints.
const char kProjectBuildLine[] =
    "ERROR: CODE=178 DESP=Build Project Object failure!";
const char kProjectWriteLine[] =
    "ERROR: CODE=184 DESP=Build Python Script failure!";
const char kPackageBuildLine[] =
    "ERROR: CODE=51 DESP=Build Package Object failure!";
const char kPackageWriteLine[] =
    "ERROR: CODE=57 DESP=Build Python Script failure!";
// Found in the progress lines, this text means the document was read and the script was being
// written. The allocation test chooses the expected last line by it, and whether a script should
// exist. The newline is part of the search text, so the progress part has to keep its line ends.
const char kModelLine[] = "ZEMC:Object Compiled!\n";

// The enclosing lines of a failed node of step 2, up to the pipeline.
const std::vector<std::string> kStepTwoNodeChain = {
    "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed",
    "ERROR: Read [ Regulation.Steps.Step[2].Implementation.Nodes ] failed",
    "ERROR: CODE=1310 DESP=Read Section [ Steps.Step[1] ] failed",
    "ERROR: CODE=1320 DESP=Steps.Step Member Total Incorrect",
    "ERROR: CODE=929 DESP=Read [ TFDS.Trade[0].Steps ] failed",
    "ERROR: CODE=847 DESP=Read Section [ TFDS.Trade[0] ] failed",
    "ERROR: CODE=857 DESP=Segment[0].TFDS Member Total Incorrect",
    "ERROR: CODE=639 DESP=Read [ Project.Segments.Segment[0].TFDS ] failed",
    "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] failed",
    "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
    "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed",
    kProjectBuildLine};

// The package counterpart of the chain above. The same component shows as Component[1] in one line
// and Component[0] in another: the first follows its Id, the second its position from 0. Both
// vectors are copied into kAllocationCases during dynamic initialization, which runs in order of
// definition within a file, so they have to stay above that table.
const std::vector<std::string> kComponentNodeChain = {
    "ERROR: CODE=668 DESP=Read Section [ Nodes.Node[X] ] failed",
    "ERROR: Read [ Component[1].Implementation.Nodes ] failed",
    "ERROR: CODE=488 DESP=Read Section [ Component[0] ] failed",
    "ERROR: CODE=497 DESP=Components Member Total Incorrect",
    "ERROR: CODE=332 DESP=ERROR: Read [Package].Component failed",
    kPackageBuildLine};

// Takes the head by value and appends to that copy, so the shared chains stay unchanged. One
// allocation line joined to the 12 lines of kStepTwoNodeChain gives an expected chain of 13 lines,
// innermost first.
std::vector<std::string> Join(std::vector<std::string> head,
                              const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A final newline ends the last line and adds no empty one: "a\nb\n" gives "a" and "b". Text
// without a final newline still yields its last line, and empty text yields none. An empty line in
// the middle is kept, so a stray blank line within a chain fails the checks on its lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// compare() cuts the range to the length of the text, so a text shorter than the prefix is simply
// unequal. An empty prefix matches everything, which is right for a compile that fails before it
// has printed any progress line.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The messages of one faulty compile: the progress lines before the first
// error line, and the error lines from it to the end.
struct Messages {
  std::string progress;
  // Innermost failure first and the line of the stage last; empty when the messages hold no error
  // line.
  std::vector<std::string> chain;
};

// Only an "ERROR: " at the start of a line counts, because some lines repeat the word further in,
// as in "DESP=ERROR: Write Builtin failed". Everything from the first such line on goes into the
// chain, even lines that are not errors, so that the callers' checks can catch a progress line
// printed after a failure.
Messages SplitAtFirstError(const std::string& messages) {
  Messages split;
  size_t error = StartsWith(messages, "ERROR: ") ? 0
                                                 : messages.find("\nERROR: ");
  // This has to come before the increment below, since npos plus one wraps to 0 and would turn a
  // clean run into one long chain.
  if (error == std::string::npos) {
    split.progress = messages;
    return split;
  }
  // The search found the newline before the error; stepping over it leaves that newline with the
  // progress. For "A\nERROR: x\n" the newline is at 1, so the cut is at 2: the progress is "A\n"
  // and the chain is "ERROR: x". Without the step, kModelLine would not be found when the failure
  // comes right after it.
  if (error != 0) ++error;
  split.progress = messages.substr(0, error);
  split.chain = SplitLines(messages.substr(error));
  return split;
}

std::string Show(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// All runs that share a directory also share the name out.py, so an outcome has to describe the
// script of its own run alone. Otherwise the check that a failed read leaves no script would trip
// over the script of the compile before it. An empty plan gives the undisturbed compile the others
// are measured against.
Outcome CompileIn(const TempDir& dir, const Input& input,
                  zemc::FaultPlan faults) {
  return zemc_fuzz::Compile(input, faults, dir.path(), "out.py");
}

// The last line of every chain is compared with buildLine or writeLine, depending on how far the
// compile came. The set of sites has to be complete, while the chains are samples that some run
// must print line for line. The name becomes the end of the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct AllocationCase {
  const char* name;
  Mode mode;
  const char* document;
  const char* buildLine;
  const char* writeLine;
  std::set<unsigned> sites;  // codes of the first line of the chains
  std::vector<std::vector<std::string>> chains;  // some of them, whole
};

// A site that is added, dropped or renumbered in the compiler needs the same change here, because
// the set is compared for equality. A new site also needs a document that reaches it, or its code
// never turns up in the runs.
const AllocationCase kAllocationCases[] = {
    {"VirtualProject",
     Mode::kVirtualProject,
     kProject,
     kProjectBuildLine,
     kProjectWriteLine,
     // Project, head, segment list, segment, function list, function, its
     // source, trade list, trade, context list, context, request and
     // response lists, field, step table, step, step import, node table,
     // slots, node, argument lists, node import, decoded Return and Code;
     // 906 every copied text and built-in name.
     {429, 472, 550, 608, 686, 742, 784, 832, 886, 906, 972, 1028, 1085, 1152,
      1207, 1294, 1301, 2143, 1556, 1563, 1735, 1946, 2177, 1636, 1687},
     {Join({"ERROR: CODE=1735 DESP=Allocate Memory failure!"},
           kStepTwoNodeChain),
      Join({"ERROR: CODE=1636 DESP=Read Node[4].Return failed",
            "ERROR: CODE=1789 DESP=Read Node[4].Debug Mode failed"},
           kStepTwoNodeChain),
      // The context's own Desp is optional, but not when memory took it.
      {"ERROR: CODE=906 DESP=Allocate Memory failure!",
       "ERROR: CODE=988 DESP=Read Section [ RefDicts.Context[0] ] failed",
       "ERROR: CODE=997 DESP=RefDicts Total Incorrect",
       "ERROR: CODE=922 DESP=Read [ TFDS.Trade[0].RefDicts ] failed",
       "ERROR: CODE=847 DESP=Read Section [ TFDS.Trade[0] ] failed",
       "ERROR: CODE=857 DESP=Segment[0].TFDS Member Total Incorrect",
       "ERROR: CODE=639 DESP=Read [ Project.Segments.Segment[0].TFDS ] failed",
       "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] "
       "failed",
       "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
       "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed",
       kProjectBuildLine},
      {"ERROR: CODE=906 DESP=Allocate Memory failure!",
       "ERROR: CODE=2516 DESP=Write_Builtin_Object2Str(...) Error",
       "ERROR: CODE=2249 DESP=ERROR: Write Builtin failed", kProjectWriteLine}}},
    {"Package",
     Mode::kPackage,
     kPackage,
     kPackageBuildLine,
     kPackageWriteLine,
     // Package, component, unique name, node table, slots, node, argument
     // lists, import; 906 every copied text and built-in name.
     {318, 525, 532, 653, 660, 758, 944, 722, 906},
     {Join({"ERROR: CODE=758 DESP=Allocate Memory failure!"},
           kComponentNodeChain),
      // A package keeps an output text it cannot take as a null entry,
      // but not when memory took it.
      Join({"ERROR: CODE=906 DESP=Allocate Memory failure!",
            "ERROR: CODE=1015 DESP=Read Section [ Node.OutArgs Total error ] "
            "failed",
            "ERROR: CODE=854 DESP=Read Node[2].OutArgs failed"},
           kComponentNodeChain),
      {"ERROR: CODE=906 DESP=Allocate Memory failure!",
       "ERROR: CODE=1971 DESP=Write_Builtin_Object2Str(...) Error",
       "ERROR: CODE=396 DESP=ERROR: Write Builtin failed", kPackageWriteLine}}},
};

class AllocationFailureTest : public ::testing::TestWithParam<AllocationCase> {
};

// The allocation line of a chain: the text is the site's, or for a
// decoded debug text the Return wording of its site.
unsigned SiteCode(const std::string& line) {
  // regex_match takes the whole line, so text before or after the wording makes it no match. The
  // second wording does not mention memory, so its sites are recognized by their codes, and a new
  // site with that wording has to be added to the alternatives.
  static const std::regex allocation(
      "ERROR: CODE=([0-9]+) DESP=Allocate Memory failure!|"
      "ERROR: CODE=(1636|1687) DESP=Read Node\\[[0-9]+\\]\\.Return failed");
  std::smatch match;
  // No allocation line, for which 0 stands. The caller demands a nonzero code of the first line of
  // a chain and 0 of all the others.
  if (!std::regex_match(line, match, allocation)) return 0;
  // Only the group of the alternative that matched is set. "CODE=1735 DESP=Allocate Memory
  // failure!" fills group 1 and gives 1735; "CODE=1636 DESP=Read Node[4].Return failed" fills
  // group 2 and gives 1636.
  return static_cast<unsigned>(
      std::stoul(match[1].matched ? match[1].str() : match[2].str()));
}

// One undisturbed compile serves as the reference; then the same input is compiled again and
// again, with the fault one allocation later each time, until no allocation is refused. The sites
// and chains gathered on the way are compared with the table only after the loop, since no single
// run shows them all.
TEST_P(AllocationFailureTest, EachFailsItsStageWithTheWholeChain) {
  const AllocationCase& c = GetParam();
  TempDir dir;
  const Input input{c.mode, {}, c.document};
  const Outcome whole = CompileIn(dir, input, {});
  ASSERT_EQ(1u, whole.result) << whole.messages;
  ASSERT_TRUE(StartsWith(whole.messages, "ZEMC:Compiling ")) << whole.messages;

  std::set<unsigned> sites;
  std::set<std::vector<std::string>> chains;
  uint32_t at = 1;
  for (;; ++at) {
    // Keeps a compile that is refused something at every number from looping forever.
    ASSERT_LT(at, 5000u) << "the compile never got through";
    zemc::FaultPlan faults;
    faults.failAllocationAt = at;
    const Outcome run = CompileIn(dir, input, faults);
    // The end is judged by the refused allocations and not by the result. A compile that was
    // refused memory and still succeeded must not end the loop here; it has to reach the assertion
    // below, which demands a failure.
    if (run.refused == 0) {
      // Past the last allocation: the compile is the whole one again.
      EXPECT_EQ(1u, run.result) << run.messages;
      EXPECT_EQ(whole.messages, run.messages);
      break;
    }
    SCOPED_TRACE(testing::Message() << "allocation " << at << ":\n"
                                    << run.messages);
    ASSERT_EQ(0u, run.result);
    const Messages split = SplitAtFirstError(run.messages);
    // Up to the failure the compile said what the whole one said.
    EXPECT_TRUE(StartsWith(whole.messages, split.progress));
    // At least the allocation line and the line of the stage. The assertion also guards front()
    // and back(), which must not be called on an empty vector.
    ASSERT_GE(split.chain.size(), 2u);
    const unsigned site = SiteCode(split.chain.front());
    EXPECT_NE(0u, site) << "the chain does not start at the allocation";
    sites.insert(site);
    // Then only the enclosing lines, each once, up to the stage's line.
    for (size_t i = 1; i < split.chain.size(); ++i) {
      EXPECT_TRUE(StartsWith(split.chain[i], "ERROR: ")) << split.chain[i];
      // A second allocation line would mean that one refusal was reported twice, or that the
      // compile went on to another allocation after the failure.
      EXPECT_EQ(0u, SiteCode(split.chain[i])) << split.chain[i];
    }
    const bool writing =
        split.progress.find(kModelLine) != std::string::npos;
    EXPECT_EQ(writing ? c.writeLine : c.buildLine, split.chain.back());
    if (writing) {
      EXPECT_TRUE(run.scriptExists);
      EXPECT_TRUE(zemc_fuzz::IsPrefixButDigits(run.script, whole.script));
    } else {
      EXPECT_FALSE(run.scriptExists) << "a script after a failed read";
    }
    chains.insert(split.chain);
  }
  // Every number before the last was refused, so passing 50 means at least 50 allocations were
  // made to fail. It keeps the test from passing on a compile that hardly allocates.
  EXPECT_GT(at, 50u);
  // Equality works both ways: a listed site that no run reached fails the test, and so does a site
  // that is not in the table.
  EXPECT_EQ(c.sites, sites);
  for (const std::vector<std::string>& chain : c.chains) {
    EXPECT_EQ(1u, chains.count(chain)) << "no run printed\n" << Show(chain);
  }
}

// The prefix makes the suite Documents/AllocationFailureTest, so the plain TEST below can use the
// bare suite name although it has a different fixture.
INSTANTIATE_TEST_SUITE_P(
    Documents, AllocationFailureTest, ::testing::ValuesIn(kAllocationCases),
    [](const ::testing::TestParamInfo<AllocationCase>& info) {
      return std::string(info.param.name);
    });

// A member beyond Total that fails is overlooked as a document fault, but
// one lost to memory fails the build: the lines of the member, then the
// container's owner and the pipeline, without a count line, for the counts
// agree.
TEST(AllocationFailureTest, MemberBeyondTotalLostToMemoryFailsTheBuild) {
  // In both documents Total is 1 and a second, incomplete member follows: a Segment without a
  // Name, a Component without a RefImpl. The expected text is the entire output of one run,
  // progress lines included.
  struct Case {
    Mode mode;
    std::string document;
    std::string expected;
  } cases[] = {
      {Mode::kProject,
       "<Project><Name>P</Name><Desp>beyond</Desp><Author>a</Author>"
       "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>"
       "<Segments><Total>1</Total>"
       "<Segment><Name>A</Name><Desp>first</Desp>"
       "<PyFunctions><Total>0</Total></PyFunctions><TFDS><Total>0</Total>"
       "</TFDS></Segment>"
       "<Segment><Desp>no name</Desp></Segment></Segments></Project>\n",
       "ZEMC:Compiling Project P(beyond) to Object......!\n"
       "ZEMC:Pre-processing Segment A(first)......!\n"
       "ZEMC:Segment Processed!\n"
       "ERROR: CODE=608 DESP=Allocate Memory failure!\n"
       "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[1] ] "
       "failed\n"
       "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed\n"
       "ERROR: CODE=178 DESP=Build Project Object failure!\n"},
      {Mode::kPackage,
       "<Package><Name>pkg</Name><Desp>beyond</Desp><Total>1</Total>"
       "<Component><Id>1</Id><RefImpl>A</RefImpl><Desp>a</Desp>"
       "<Implementation><Usage>0</Usage></Implementation></Component>"
       "<Component><Id>2</Id><Desp>no refimpl</Desp></Component>"
       "</Package>\n",
       "ZEMC:Compiling Package pkg(beyond) to Object......!\n"
       "ERROR: CODE=525 DESP=Allocate Memory failure!\n"
       "ERROR: CODE=488 DESP=Read Section [ Component[1] ] failed\n"
       "ERROR: CODE=332 DESP=ERROR: Read [Package].Component failed\n"
       "ERROR: CODE=51 DESP=Build Package Object failure!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Input input{c.mode, {}, c.document};
    // The precondition of the case: without a fault the incomplete member does no harm. Only then
    // can the failures below be put down to memory.
    ASSERT_EQ(1u, CompileIn(dir, input, {}).result) << "the fault overlooked";
    bool seen = false;
    for (uint32_t at = 1; at < 100; ++at) {
      zemc::FaultPlan faults;
      faults.failAllocationAt = at;
      const Outcome run = CompileIn(dir, input, faults);
      if (run.refused == 0) break;
      EXPECT_EQ(0u, run.result) << run.messages;
      // Any run may print the expected output, because the number of the allocation is not fixed
      // here. An additional allocation earlier in the compile therefore does not break the test.
      // Every refused run still has to fail.
      seen = seen || run.messages == c.expected;
    }
    EXPECT_TRUE(seen) << "no run printed\n" << c.expected;
  }
}

struct WriteCase {
  const char* name;
  Mode mode;
  const char* document;
  const char* writeLine;
  // The whole chain when the very first write fails; for later writes only the form of the lines
  // and the last one are checked.
  std::vector<std::string> firstWriteChain;
};

const WriteCase kWriteCases[] = {
    {"Project",
     Mode::kProject,
     kProject,
     kProjectWriteLine,
     {"ERROR: CODE=2379 DESP=WriteHeadAndComment(...) Error",
      "ERROR: CODE=2231 DESP=ERROR: Write Head And Comment failed",
      kProjectWriteLine}},
    {"VirtualProject",
     Mode::kVirtualProject,
     kProject,
     kProjectWriteLine,
     {"ERROR: CODE=2379 DESP=WriteHeadAndComment(...) Error",
      "ERROR: CODE=2231 DESP=ERROR: Write Head And Comment failed",
      kProjectWriteLine}},
    {"Package",
     Mode::kPackage,
     kPackage,
     kPackageWriteLine,
     {"ERROR: CODE=1125 DESP=WriteHeadAndComment(...) Error",
      "ERROR: CODE=378 DESP=ERROR: Write Head And Comment failed",
      kPackageWriteLine}},
};

class WriteFailureTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailureTest, EachFailsTheScriptAndKeepsAPrefix) {
  const WriteCase& c = GetParam();
  TempDir dir;
  const Input input{c.mode, {}, c.document};
  const Outcome whole = CompileIn(dir, input, {});
  ASSERT_EQ(1u, whole.result) << whole.messages;
  ASSERT_TRUE(whole.scriptExists);

  size_t kept = 0;
  uint32_t at = 1;
  for (;; ++at) {
    ASSERT_LT(at, 20000u) << "the compile never got through";
    zemc::FaultPlan faults;
    faults.failWriteAt = at;
    const Outcome run = CompileIn(dir, input, faults);
    SCOPED_TRACE(testing::Message() << "write " << at << ":\n"
                                    << run.messages);
    ASSERT_TRUE(run.scriptExists);
    // Here the result ends the loop, so a lost write that went unnoticed would end it too. The
    // size check catches that, for the script would be shorter than the whole one.
    if (run.result == 1) {
      EXPECT_EQ(whole.messages, run.messages);
      EXPECT_EQ(whole.script.size(), run.script.size());
      EXPECT_TRUE(zemc_fuzz::IsPrefixButDigits(run.script, whole.script));
      break;
    }
    // The model stood, so the chain is the writers' alone.
    const Messages split = SplitAtFirstError(run.messages);
    // Equality, not just a prefix as in the allocation test: all progress lines must be out before
    // the first write, and none may come between writes.
    EXPECT_EQ(whole.messages, split.progress);
    ASSERT_GE(split.chain.size(), 2u);
    for (const std::string& line : split.chain) {
      // Stricter than in the allocation test, where the readers' chains contain lines without a
      // code, such as "ERROR: Read [ Component[1].Implementation.Nodes ] failed".
      EXPECT_TRUE(StartsWith(line, "ERROR: CODE=")) << line;
    }
    EXPECT_EQ(c.writeLine, split.chain.back());
    if (at == 1) {
      EXPECT_EQ(c.firstWriteChain, split.chain);
    }
    // Everything before the failed write, nothing after it.
    EXPECT_TRUE(zemc_fuzz::IsPrefixButDigits(run.script, whole.script));
    EXPECT_LT(run.script.size(), whole.script.size());
    // A later failing write can never leave less than an earlier one did, though it may leave the
    // same size. Together with the check above, the size climbs from run to run but stays below
    // the whole script until a compile gets through.
    EXPECT_GE(run.script.size(), kept);
    kept = run.script.size();
  }
  EXPECT_GT(at, 50u);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, WriteFailureTest, ::testing::ValuesIn(kWriteCases),
    [](const ::testing::TestParamInfo<WriteCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace zemc_test
