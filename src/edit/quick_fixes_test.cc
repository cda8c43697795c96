// The quick fixes through `zemdoc fix`, on the bank example broken one way
// at a time: each fix changes only its values, and the finding it fixes is
// gone from what zemc prints.
#include "edit/quick_fixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_test_support.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

// Returns the raw bytes of the example. The tests break a copy of this text in memory, so the
// example itself is not changed.
std::string Bank() {
  return ReadFileBytes(std::string(ZEMC_SOURCE_DIR) + "/examples/zbank.xml");
}

// What zemc prints for the document with -w all (and the options).
std::string Messages(const TempDir& dir, const std::string& document,
                     const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {"zemc", "-m2", "-s" + document,
                                   "-d" + dir.File("fixed.py"), "-w", "all"};
  argv.insert(argv.end(), options.begin(), options.end());
  // The exit status is dropped: callers judge a run by its printed lines alone, among them
  // ZEMC:OK!.
  return RunProcess(ZEMC_BINARY, argv).out;
}

// Two uppercase digits for a byte, high half first, so a newline becomes 0A. The loop variable is
// unsigned because a signed char of 0x80 or above could shift to a negative index into digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// The text both tests look for in the example and swap for a broken jump. It has to match the
// example's bytes exactly, or the jump is not broken.
const char kNodeLogic[] =
    "<Logic><Total>2</Total><RET0>9</RET0><RET1>9</RET1></Logic>";

TEST(QuickFixesTest, EachFixRemovesItsFindingAndTouchesOnlyItsValues) {
  const std::string bank = Bank();
  // Two Python 2 idioms, has_key and xrange, on separate source lines. In hex the newlines become
  // digits, so the whole source sits on one line of the document and its case expects 1 changed
  // line.
  const std::string checkAmount =
      "def INLINE_CheckAmount(__REQ__,__RSP__):\n    if __REQ__.has_key(\"amount\"):\n"
      "        for i in xrange(2): pass\n    return 1\n";
  // The 6 steps over the characters of <Data>, giving the offset of the first hex digit. Only the
  // first Data element has its content swapped.
  const size_t data = bank.find("<Data>") + 6;
  const std::string withPython2 =
      bank.substr(0, data) + Hex(checkAmount) + bank.substr(bank.find("</Data>", data));
  // An empty `only` leaves the command at its default kinds, which omit python3, so the last two
  // cases name it. `options` go to zemc alone, before and after the fix.
  const struct {
    const char* name;
    std::string document;
    std::vector<std::string> only;
    std::string finding;  // in zemc's lines before, never after
    size_t lines;         // changed by the fix, or added (PyFunction)
    std::vector<std::string> options;
  } cases[] = {
      {"total", ReplaceAll(bank, "<Total>2</Total>\n        <PyFunction>",
                           "<Total>5</Total>\n        <PyFunction>"),
       {}, "PyFunctions Member Total Incorrect", 1, {}},
      {"near miss", ReplaceAll(bank, kNodeLogic,
                               "<Logic><Total>2</Total><RET0>77</RET0><RET1>9</RET1></Logic>"),
       {}, "RET0 jumps to node 77", 1, {}},
      {"duplicate", ReplaceAll(bank, "<Id>21</Id>", "<Id>20</Id>"), {},
       "Node[20] is defined again here", 1, {}},
      {"function", ReplaceAll(bank, "<Target>IsLargeAmount</Target>",
                              "<Target>IsHuge</Target>"),
       {}, "no PyFunction defines the inline function IsHuge", 8, {}},
      {"python3 Data", withPython2, {"--only", "python3"}, "[W2", 1, {"-p3"}},
      {"python3 Arg",
       ReplaceAll(bank, "<Arg>__REQ__[\"acct_no\"]</Arg>",
                  "<Arg>`__REQ__[\"acct_no\"]` &lt;&gt; 10L</Arg>"),
       {"--only", "python3"}, "[W2", 5, {"-p3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string broken = dir.File("broken.xml");
    const std::string fixed = dir.File("fixed.xml");
    // CRLF, as the designer on Windows saves: the fix keeps it.
    const std::string text = ReplaceAll(c.document, "\n", "\r\n");
    WriteFileBytes(broken, text);
    // The finding has to be there first; otherwise its absence after the fix would prove nothing.
    ASSERT_NE(std::string::npos, Messages(dir, broken, c.options).find(c.finding));
    std::vector<std::string> args = {"fix", broken, "-o", fixed};
    args.insert(args.end(), c.only.begin(), c.only.end());
    const ProcessResult run = Zemdoc(args);
    ASSERT_EQ(0, run.status) << run.err;
    size_t changed = 0;
    const std::string after = ReadFileBytes(fixed);
    // Equal newline counts mean the fix stayed within existing lines, and `changed` comes from
    // LocalityFault. The function case adds lines instead: seven new ones plus the Total give the
    // 8 it expects.
    const size_t added = CountOccurrences(after, "\n") - CountOccurrences(text, "\n");
    if (added == 0) {
      EXPECT_EQ("", LocalityFault(text, after, &changed));
    } else {
      changed = added + 1;  // the new lines and the Total
    }
    EXPECT_EQ(c.lines, changed);
    // The two counts are equal only when no bare LF was written among the CRLF line ends.
    EXPECT_EQ(CountOccurrences(after, "\n"), CountOccurrences(after, "\r\n"));
    // The name is a char pointer, so it is wrapped in a string to compare characters rather than
    // addresses.
    if (std::string(c.name) == "function") {
      // The new element takes its siblings' indentation and line end.
      EXPECT_NE(std::string::npos,
                after.find("\r\n        </PyFunction>\r\n        <PyFunction>\r\n"
                           "          <Name>IsHuge</Name>\r\n          <Desp></Desp>\r\n"));
    }
    const std::string messages = Messages(dir, fixed, c.options);
    EXPECT_EQ(std::string::npos, messages.find(c.finding)) << messages;
    // A run that printed nothing would also lack the finding; the OK line shows that zemc got
    // through the document.
    EXPECT_NE(std::string::npos, messages.find("ZEMC:OK!")) << messages;
  }
}

// A jump that is a near miss of two Ids has no one meaning: both are
// offered, neither applied.
TEST(QuickFixesTest, ChoicesAreOfferedNotApplied) {
  TempDir dir;
  const std::string broken = dir.File("broken.xml");
  // 19 is one digit away from both 1 and 9, and the listing below has to offer each of them.
  WriteFileBytes(broken,
                 ReplaceAll(Bank(), kNodeLogic,
                            "<Logic><Total>2</Total><RET0>19</RET0><RET1>9</RET1></Logic>"));
  const ProcessResult list = Zemdoc({"fix", broken, "--list"});
  ASSERT_EQ(0, list.status) << list.err;
  EXPECT_NE(std::string::npos,
            list.out.find("Trade(W200).Step[2].Node[20]: RET0 jumps to node 19, which "
                          "does not exist: jump to 1 instead (offered)"));
  EXPECT_NE(std::string::npos, list.out.find("jump to 9 instead (offered)"));
  // With neither -o nor --in-place the document goes to standard output, so the output can be
  // compared with the file.
  const ProcessResult fix = Zemdoc({"fix", broken});
  ASSERT_EQ(0, fix.status) << fix.err;
  EXPECT_TRUE(fix.out == ReadFileBytes(broken));
  // A document with nothing to fix comes back byte for byte.
  const std::string bank = std::string(ZEMC_SOURCE_DIR) + "/examples/zbank.xml";
  // All five kinds are named because the default leaves python3 out.
  const ProcessResult clean = Zemdoc({"fix", bank, "--only", "total,jump,duplicate,function,python3"});
  ASSERT_EQ(0, clean.status) << clean.err;
  EXPECT_TRUE(clean.out == Bank());
  // An unknown kind is a usage error, status 2, found before the document is read.
  EXPECT_EQ(2, Zemdoc({"fix", broken, "--only", "everything"}).status);
}

// Goes through the states of the file in turn: missing, already holding the word, holding other
// settings, and not valid JSON.
TEST(QuickFixesTest, SuppressAddsTheWordToTheSettingsFile) {
  TempDir dir;
  const std::string settings = dir.File("zemls.json");
  // No file exists yet, so the list starts from "all" and the word is appended to it.
  ASSERT_EQ(0, Zemdoc({"suppress", "W104", "--settings", settings}).status);
  EXPECT_EQ("{\n  \"warnings\": \"all,no-W104\"\n}\n", ReadFileBytes(settings));
  ASSERT_EQ(0, Zemdoc({"suppress", "W104", "--settings", settings}).status);
  // The other key and the existing word have to survive, while the layout becomes the two-space
  // form the command writes.
  WriteFileBytes(settings, "{\"python3\": true, \"warnings\": \"error\"}");
  ASSERT_EQ(0, Zemdoc({"suppress", "W105", "--settings", settings}).status);
  EXPECT_EQ("{\n  \"python3\": true,\n  \"warnings\": \"error,no-W105\"\n}\n",
            ReadFileBytes(settings));
  EXPECT_EQ(2, Zemdoc({"suppress", "W999", "--settings", settings}).status);
  // A file that does not parse is refused with status 1 and keeps its bytes.
  WriteFileBytes(settings, "[1, 2");
  const ProcessResult bad = Zemdoc({"suppress", "W104", "--settings", settings});
  EXPECT_EQ(1, bad.status);
  EXPECT_EQ("[1, 2", ReadFileBytes(settings));
}

}  // namespace
}  // namespace zemc_test
