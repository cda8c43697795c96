// zemdoc end to end: each edit of the bank examples, the cases and
// generated documents keeps the bytes it does not concern (identity and
// locality) and the meaning of the script (compiled before and after, the
// scripts compared but for the renamed names).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_test_support.h"
#include "edit/flow_edits.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

std::string Example(const std::string& name) {
  return std::string(ZEMC_SOURCE_DIR) + "/examples/" + name;
}

bool IsPackage(const std::string& text) {
  const size_t package = text.find("<Package>");
  const size_t project = text.find("<Project>");
  return package != std::string::npos &&
         (project == std::string::npos || package < project);
}

// The script of a document, or "" when it does not compile.
std::string Compile(const TempDir& dir, const std::string& document,
                    const std::vector<std::string>& options = {}) {
  const std::string script = dir.File("compiled.py");
  unlink(script.c_str());
  std::vector<std::string> argv = {
      "zemc", IsPackage(ReadFileBytes(document)) ? "-m3" : "-m2",
      "-s" + document, "-d" + script};
  argv.insert(argv.end(), options.begin(), options.end());
  const ProcessResult run = RunProcess(ZEMC_BINARY, argv);
  if (run.out.find("ZEMC:OK!") == std::string::npos) return "";
  return ReadFileBytes(script);
}

// Runs one edit of `document` into a file and checks the three
// guarantees; `lines` is how many lines it must change (0: any).
void CheckEdit(const std::string& document, std::vector<std::string> args,
               const NameMap& names, size_t lines = 0,
               const std::vector<std::string>& options = {}) {
  TempDir dir;
  const std::string out = dir.File("edited.xml");
  args.insert(args.begin() + 1, document);
  args.insert(args.end(), {"-o", out});
  args.insert(args.end(), options.begin(), options.end());
  const ProcessResult run = Zemdoc(args);
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  const std::string before = ReadFileBytes(document);
  const std::string after = ReadFileBytes(out);
  size_t changed = 0;
  EXPECT_EQ("", LocalityFault(before, after, &changed));
  if (lines != 0) {
    EXPECT_EQ(lines, changed);
  }
  const std::string oldScript = Compile(dir, document, options);
  const std::string newScript = Compile(dir, out, options);
  ASSERT_NE("", oldScript);
  ASSERT_NE("", newScript) << "the edited document no longer compiles";
  EXPECT_EQ("", MeaningFault(oldScript, newScript, names));
}

// Renaming to the name it has gives the document back byte for byte.
void CheckIdentity(const std::string& document,
                   const std::vector<std::string>& args) {
  std::vector<std::string> words = args;
  words.insert(words.begin() + 1, document);
  const ProcessResult run = Zemdoc(words);
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(run.out == ReadFileBytes(document)) << "changed: " << words[2];
}

TEST(ZemdocTest, RenamesOfTheBankExamplesKeepBytesAndMeaning) {
  const std::string bank = Example("zbank.xml");
  const std::string package = Example("bankpkg.xml");
  // The node the exception default hands failures to: its Id and the
  // handler's RET0.
  CheckEdit(bank, {"rename", "Trade(W200).Step[2].Node[20]", "40"},
            NodeNames("W200", 2, 20, 40), 2);
  // Node 9, the false exit most calls fail over to.
  CheckEdit(bank, {"rename", "Trade(W200).Step[2].Node[9]", "99"},
            NodeNames("W200", 2, 9, 99), 5);
  CheckEdit(bank, {"rename", "Trade(W200).Step[2]", "5"},
            StepNames("W200", 2, 5), 2);
  CheckEdit(bank, {"rename", "Trade(W200).Step[9]", "90"},
            StepNames("W200", 9, 90), 3);
  CheckEdit(bank, {"rename", "Trade(W200)", "W201"}, TradeNames("W200", "W201"),
            1);
  CheckEdit(bank, {"rename", "PyFunction(CheckAmount)", "CheckSum"},
            InlineNames("CheckAmount", "CheckSum"), 3);
  CheckEdit(bank, {"rename", "Trade(W200).Step[2].Node[20]", "40"},
            NodeNames("W200", 2, 20, 40), 2, {"-p3"});
  CheckEdit(package, {"rename", "Component(Debit).Node[9]", "19"},
            ComponentNodeNames("Debit", 9, 19));
  CheckEdit(package, {"rename", "Component(Debit)", "Withdraw"},
            ComponentNames("bankpkg", "Debit", "Withdraw"), 1);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"rename", "Trade(W200).Step[2].Node[20]", "20"},
           {"rename", "Trade(W200).Step[2]", "2"},
           {"rename", "Trade(W200)", "W200"},
           {"rename", "PyFunction(CheckAmount)", "CheckAmount"}}) {
    CheckIdentity(bank, args);
  }
  CheckIdentity(package, {"rename", "Component(Debit)", "Debit"});
}

TEST(ZemdocTest, RenumbersStepsAndNodesInDocumentOrder) {
  const std::string bank = Example("zbank.xml");
  const NameMap steps = StepNames("W200", 9, 4);
  CheckEdit(bank, {"renumber", "--trade", "W200"}, steps, 3);
  // Entry 1, then the others as they stand, the exits last.
  NameMap nodes;
  const std::vector<std::pair<int, int>> order = {
      {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
      {20, 8}, {21, 9}, {30, 10}, {8, 11}, {9, 12}};
  for (const auto& [from, to] : order) AddNodeRename(&nodes, "W200", 2, from, to);
  CheckEdit(bank, {"renumber", "--trade", "W200", "--step", "2"}, nodes);
  // A component's nodes: only Ids and jumps change, and the result
  // compiles; renumbering it again changes nothing.
  TempDir packageDir;
  const std::string renumbered = packageDir.File("bankpkg.xml");
  const ProcessResult component = Zemdoc({"renumber", Example("bankpkg.xml"),
                                          "--component", "Debit", "-o", renumbered});
  ASSERT_EQ(0, component.status) << component.err;
  size_t changed = 0;
  EXPECT_EQ("", LocalityFault(ReadFileBytes(Example("bankpkg.xml")),
                              ReadFileBytes(renumbered), &changed));
  EXPECT_NE(0u, changed);
  EXPECT_NE("", Compile(packageDir, renumbered));
  CheckIdentity(renumbered, {"renumber", "--component", "Debit"});

  // Renumbering what is numbered already changes nothing.
  TempDir dir;
  const ProcessResult once = Zemdoc(
      {"renumber", bank, "--trade", "W200", "--step", "2", "-o", dir.File("once.xml")});
  ASSERT_EQ(0, once.status) << once.err;
  CheckIdentity(dir.File("once.xml"), {"renumber", "--trade", "W200", "--step", "2"});
}

// A component renamed in its package and in the Project that calls it:
// both documents are written in place, the others left alone.
TEST(ZemdocTest, ComponentRenameFollowsEveryCallInTheWorkspace) {
  TempDir dir;
  const std::string bank = dir.File("zbank.xml");
  const std::string package = dir.File("bankpkg.xml");
  WriteFileBytes(bank, ReadFileBytes(Example("zbank.xml")));
  WriteFileBytes(package, ReadFileBytes(Example("bankpkg.xml")));
  const ProcessResult run = Zemdoc(
      {"rename", package, bank, "Component(CheckAccount)", "Verify", "--in-place"});
  ASSERT_EQ(0, run.status) << run.err;
  size_t changed = 0;
  EXPECT_EQ("", LocalityFault(ReadFileBytes(Example("zbank.xml")),
                              ReadFileBytes(bank), &changed));
  EXPECT_EQ(1u, changed);  // the step's RefImpl
  EXPECT_NE(std::string::npos,
            ReadFileBytes(bank).find("<RefImpl>bankpkg.Verify</RefImpl>"));
  // A document that cannot be written leaves every other one unwritten.
  const std::string renamed = ReadFileBytes(package);
  const std::string link = dir.File("linked.xml");
  ASSERT_EQ(0, symlink(bank.c_str(), link.c_str()));
  const ProcessResult refused = Zemdoc(
      {"rename", package, link, "Component(Verify)", "Check", "--in-place"});
  EXPECT_EQ(3, refused.status);
  EXPECT_NE(std::string::npos, refused.err.find("it is a symbolic link")) << refused.err;
  EXPECT_TRUE(ReadFileBytes(package) == renamed);
  const NameMap names = ComponentNames("bankpkg", "CheckAccount", "Verify");
  EXPECT_EQ("", MeaningFault(Compile(dir, Example("zbank.xml")),
                             Compile(dir, bank), names));
  EXPECT_EQ("", MeaningFault(Compile(dir, Example("bankpkg.xml")),
                             Compile(dir, package), names));
}

// What the loader never reads (the bytes after a 0x1A) and what an edit
// does not concern (a comment, CRLF line ends) keep their bytes.
TEST(ZemdocTest, KeepsWhatTheEditDoesNotConcern) {
  TempDir dir;
  const std::string document = dir.File("zbank.xml");
  const std::string original =
      ReplaceAll(ReadFileBytes(Example("zbank.xml")), "\n", "\r\n") +
      "\x1a<Trade><Name>W200</Name></Trade>\r\n";
  WriteFileBytes(document,
                 ReplaceAll(original, "<Name>W200</Name>\r\n          <Desp>",
                            "<Name>W200</Name><!-- W200 -->\r\n          <Desp>"));
  const std::string before = ReadFileBytes(document);
  const ProcessResult run = Zemdoc({"rename", document, "Trade(W200)", "W201"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(run.out == ReplaceAll(before, "<Name>W200</Name><!--", "<Name>W201</Name><!--"));
}

TEST(ZemdocTest, RefusesEditsThatWouldChangeTheFlow) {
  const std::string bank = Example("zbank.xml");
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"rename", bank, "Trade(W200).Step[2].Node[20]", "21"},
       "Trade(W200).Step[2].Node[21]: the new Id 21 is another node's"},
      {{"rename", bank, "Trade(W200).Step[2].Node[20]", "0"},
       "Trade(W200).Step[2].Node[20]: a node Id is a number from 1 to 1022"},
      {{"rename", bank, "Trade(W200).Step[2].Node[20]", "1023"},
       "a node Id is a number from 1 to 1022"},
      {{"rename", bank, "Trade(W200).Step[2]", "127"},
       "Trade(W200).Step[2]: a step Id is a number from 1 to 126"},
      {{"rename", bank, "Trade(W200).Step[2]", "3"},
       "the new Id 3 is another step's"},
      {{"rename", bank, "Trade(W200).Step[7]", "8"}, "Trade(W200).Step[7]: no such step"},
      {{"rename", bank, "Trade(W200)", "Q100"}, "another trade is named Q100"},
      {{"rename", bank, "Trade(W200)", "W-1"},
       "Trade(W200): a trade name is ASCII letters, digits and '_' only"},
      {{"rename", bank, "PyFunction CheckAmount", "IsLargeAmount"},
       "another PyFunction is named IsLargeAmount"},
      {{"rename", bank, "PyFunction(Nothing)", "X"}, "no such PyFunction"},
      {{"rename", bank, "Component(Debit)", "X"},
       "no Package document given defines it"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Zemdoc(c.args);
    EXPECT_EQ(1, run.status) << c.line;
    EXPECT_NE(std::string::npos, run.err.find(c.line)) << run.err;
    EXPECT_EQ(1u, CountOccurrences(run.err, "\n")) << run.err;
    EXPECT_EQ("", run.out);
  }
}

// A jump to a node the step lacks must not come to name the renamed one.
TEST(ZemdocTest, RefusesToMakeADanglingJumpNameANode) {
  TempDir dir;
  const std::string bank = ReadFileBytes(Example("zbank.xml"));
  const std::string document = dir.File("dangling.xml");
  // Node 21's failure path goes to node 9; make it go to 77, which no node
  // of the step has.
  const std::string from = "<Logic><Total>2</Total><RET0>9</RET0><RET1>9</RET1></Logic>";
  ASSERT_EQ(1u, CountOccurrences(bank, from));
  WriteFileBytes(document,
                 ReplaceAll(bank, from,
                            "<Logic><Total>2</Total><RET0>77</RET0><RET1>9</RET1></Logic>"));
  const ProcessResult run =
      Zemdoc({"rename", document, "Trade(W200).Step[2].Node[20]", "77"});
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos,
            run.err.find("RET0 jumps to node 77, which the list does not have"))
      << run.err;
}

TEST(ZemdocTest, WritesWholeFilesNeverOntoAnInputOrThroughALink) {
  TempDir dir;
  const std::string original = ReadFileBytes(Example("zbank.xml"));
  const std::string document = dir.File("zbank.xml");
  WriteFileBytes(document, original);
  ASSERT_EQ(0, symlink(document.c_str(), dir.File("link.xml").c_str()));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string line;
  } cases[] = {
      {{"rename", document, "Trade(W200)", "W201", "-o", document}, 3,
       "it is an input of this run"},
      {{"rename", document, "Trade(W200)", "W201", "-o", dir.File("link.xml")}, 3,
       "it is a symbolic link"},
      {{"rename", dir.File("link.xml"), "Trade(W200)", "W201", "--in-place"}, 3,
       "it is a symbolic link"},
      {{"rename", document, "Trade(W200)", "W201", "-o", "x", "--in-place"}, 2,
       "-o and --in-place exclude each other"},
      {{"rename", document, "Trade(W200)"}, 2, "rename takes DOC... ELEMENT NEW"},
      {{"rename", document, "Step[2]", "3"}, 2, "Step[2]: not an element"},
      {{"frobnicate", document}, 2, "unknown command frobnicate"},
      {{"rename", dir.File("missing.xml"), "Trade(W200)", "W201"}, 3,
       "missing.xml: cannot read"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Zemdoc(c.args);
    EXPECT_EQ(c.status, run.status) << c.line;
    EXPECT_NE(std::string::npos, run.err.find(c.line)) << run.err;
  }
  EXPECT_TRUE(ReadFileBytes(document) == original);
  struct stat info;
  ASSERT_EQ(0, lstat(dir.File("link.xml").c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));

  // In place: the new text replaces the file whole and keeps its mode.
  ASSERT_EQ(0, chmod(document.c_str(), 0640));
  const ProcessResult run =
      Zemdoc({"rename", document, "Trade(W200)", "W201", "--in-place"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(ReplaceAll(original, "<Name>W200</Name>", "<Name>W201</Name>"),
            ReadFileBytes(document));
  ASSERT_EQ(0, stat(document.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 0777);
  EXPECT_EQ(2u, [&] {
    size_t n = 0;
    for (const char* name : {"zbank.xml", "link.xml"}) n += FileExists(dir.File(name));
    return n;
  }());
}

}  // namespace
}  // namespace zemc_test

namespace zemc_test {
namespace {

// Inline functions as Python files: printed, extracted and applied back,
// set from a file; a character the GBK script cannot hold is refused at
// its line.
TEST(ZemdocTest, InlinePythonRoundTripsThroughFiles) {
  TempDir dir;
  const std::string bank = Example("zbank.xml");
  const std::string original = ReadFileBytes(bank);
  const ProcessResult printed = Zemdoc({"python", bank, "CheckAmount"});
  ASSERT_EQ(0, printed.status) << printed.err;
  EXPECT_TRUE(printed.out == ReadFileBytes(Example("inline/CheckAmount.py")));

  const std::string folder = dir.File("inline");
  ASSERT_EQ(0, Zemdoc({"python", bank, "--extract", folder}).status);
  EXPECT_TRUE(ReadFileBytes(folder + "/IsLargeAmount.py") ==
              ReadFileBytes(Example("inline/IsLargeAmount.py")));
  const ProcessResult unchanged = Zemdoc({"python", bank, "--apply", folder});
  ASSERT_EQ(0, unchanged.status) << unchanged.err;
  EXPECT_TRUE(unchanged.out == original) << "an unchanged extraction changed it";

  // One function edited as UTF-8: only its Data changes, and it holds the
  // GBK of the text.
  const std::string edited =
      "# -*- coding: utf-8 -*-\ndef INLINE_CheckAmount(__REQ__,__RSP__):\n"
      "    # \xe5\x8f\x96\xe6\xac\xbe\n    return 1\n";
  WriteFileBytes(folder + "/CheckAmount.py", edited);
  const std::string out = dir.File("applied.xml");
  const ProcessResult applied = Zemdoc({"python", bank, "--apply", folder, "-o", out});
  ASSERT_EQ(0, applied.status) << applied.err;
  size_t changed = 0;
  EXPECT_EQ("", LocalityFault(original, ReadFileBytes(out), &changed));
  EXPECT_EQ(1u, changed);
  const ProcessResult back = Zemdoc({"python", out, "CheckAmount"});
  EXPECT_TRUE(back.out == edited);
  ASSERT_EQ(0, Zemdoc({"python", out, "--extract", dir.File("again")}).status);
  EXPECT_TRUE(ReadFileBytes(dir.File("again/CheckAmount.py")) == edited);

  const struct {
    std::string source;
    std::string line;
  } refused[] = {
      {"# -*- coding: utf-8 -*-\ndef f():\n    return '\xe2\x82\xac'\n",
       "bad.py:3: a character GBK cannot hold"},
      {"def f():\n\n    return '\x80'\n", "bad.py:3: a character GBK cannot hold"},
  };
  for (const auto& c : refused) {
    WriteFileBytes(dir.File("bad.py"), c.source);
    const ProcessResult run =
        Zemdoc({"python", bank, "CheckAmount", "--set", dir.File("bad.py")});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find(c.line)) << run.err;
  }
  const ProcessResult missing = Zemdoc({"python", bank, "Nothing"});
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("PyFunction Nothing: no such PyFunction"));
}

}  // namespace
}  // namespace zemc_test
