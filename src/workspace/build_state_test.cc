/*
 * Tests the journal at two levels. The first tests replay texts built in memory from RecordLine
 * and DropLine; the later ones go through AppendToState and ReadState on a real file in a
 * temporary directory. Both rely on the sample records of one helper, whose fields are chosen to
 * strain the encoding.
 */
#include "workspace/build_state.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"

namespace zemc {
namespace {

// The words hold a tab, a backslash, a newline and an empty string, so a round trip fails if
// escaping or empty fields break. The modification time uses all 19 digits the number parser
// accepts.
ScriptRecord Record(const std::string& document, int64_t size) {
  ScriptRecord record;
  record.document = document;
  record.documentSize = size;
  record.documentModifiedNs = 1234567890123456789;
  record.mode = 2;
  record.zemc = "/bin dir/zemc 100 200 300";
  record.words = {"-vt", "-w", "it's\ta\\word\n", ""};
  return record;
}

// Compacting no records leaves just the header line, a valid start for journal text.
std::string Header() { return CompactState(ScriptRecords()); }

TEST(BuildStateTest, RecordsComeBackAsWritten) {
  ScriptRecords records;
  ASSERT_TRUE(ReplayState(
      Header() + RecordLine("a b.py", Record("/d/a b.xml", 7)), &records));
  ASSERT_EQ(1u, records.count("a b.py"));
  EXPECT_TRUE(records["a b.py"] == Record("/d/a b.xml", 7));
  // Without words the line has exactly seven fields, the fewest a record may have.
  ScriptRecord none = Record("/d/a.xml", 7);
  none.words.clear();
  records.clear();
  ASSERT_TRUE(ReplayState(Header() + RecordLine("a.py", none), &records));
  EXPECT_TRUE(records["a.py"] == none);
}

TEST(BuildStateTest, TheLastLineAboutAScriptWins) {
  struct {
    std::string lines;
    int64_t size;  // of a.py's record; -1 when there is none
  } cases[] = {
      {RecordLine("a.py", Record("/a.xml", 1)), 1},
      {RecordLine("a.py", Record("/a.xml", 1)) +
           RecordLine("a.py", Record("/a.xml", 2)),
       2},
      {RecordLine("a.py", Record("/a.xml", 1)) + DropLine("a.py"), -1},
      {DropLine("a.py") + RecordLine("a.py", Record("/a.xml", 3)), 3},
      // A write cut short is not a record.
      {RecordLine("a.py", Record("/a.xml", 1)) + "D\ta.p", 1},
      {"S\ta.py\t/a.xml\tten\t1\t2\tzemc\n", -1},
      {"X\ta.py\n" + RecordLine("b.py", Record("/b.xml", 1)), -1},
  };
  for (const auto& c : cases) {
    ScriptRecords records;
    ASSERT_TRUE(ReplayState(Header() + c.lines, &records)) << c.lines;
    if (c.size < 0) {
      EXPECT_EQ(0u, records.count("a.py")) << c.lines;
    } else {
      // A missing record would be created here with size 0, which no case expects, so the
      // comparison still fails.
      EXPECT_EQ(c.size, records["a.py"].documentSize) << c.lines;
    }
  }
}

// The second text has the right shape and differs only in the digit after the name; the third is a
// good record without a header.
TEST(BuildStateTest, OnlyAStateFileIsReplayed) {
  ScriptRecords records;
  EXPECT_FALSE(ReplayState("", &records));
  EXPECT_FALSE(ReplayState("zembuild-state 2 000000000000\n", &records));
  EXPECT_FALSE(ReplayState(RecordLine("a.py", Record("/a.xml", 1)), &records));
  EXPECT_TRUE(records.empty());
}

TEST(BuildStateTest, AppendsCreateTheFileAndRewritesKeepItSmall) {
  zemc_test::TempDir dir;
  EXPECT_TRUE(ReadState(dir.path()).empty());
  ASSERT_TRUE(
      AppendToState(dir.path(), RecordLine("a.py", Record("/a.xml", 1))));
  ScriptRecords records = ReadState(dir.path());
  ASSERT_EQ(1u, records.size());
  EXPECT_TRUE(records["a.py"] == Record("/a.xml", 1));

  // A build rule per document: drop, record, again and again.
  const std::string record = RecordLine("b.py", Record("/b.xml", 2));
  // Each pass appends 95 bytes, about 190000 in all, enough to exceed the 64 KiB slack and force
  // rewrites.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(AppendToState(dir.path(), DropLine("b.py") + record));
  }
  records = ReadState(dir.path());
  EXPECT_EQ(2u, records.size());
  EXPECT_TRUE(records["b.py"] == Record("/b.xml", 2));
  const std::string text = zemc_test::ReadFileBytes(StatePathIn(dir.path()));
  // The bound is about 131000 bytes, well below what the appends would add up to without a
  // rewrite.
  EXPECT_LT(text.size(), 3 * record.size() + 2 * 64 * 1024);
}

// The valid record after the garbage line is lost as well: without a header the whole file is
// ignored on reading and emptied by the next append.
TEST(BuildStateTest, AFileThatIsNotAStateFileIsStartedAfresh) {
  zemc_test::TempDir dir;
  zemc_test::WriteFileBytes(
      StatePathIn(dir.path()),
      "garbage\n" + RecordLine("a.py", Record("/a.xml", 1)));
  EXPECT_TRUE(ReadState(dir.path()).empty());
  ASSERT_TRUE(
      AppendToState(dir.path(), RecordLine("b.py", Record("/b.xml", 1))));
  const ScriptRecords records = ReadState(dir.path());
  EXPECT_EQ(1u, records.size());
  EXPECT_EQ(1u, records.count("b.py"));
}

}  // namespace
}  // namespace zemc
