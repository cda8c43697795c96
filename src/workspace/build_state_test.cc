/*
 * Checks the journal on two levels. The text tests put a header before lines from RecordLine and
 * DropLine and look at the map ReplayState fills; the disk tests let AppendToState write into a
 * temporary directory and read it back through ReadState. Many cases are about damage: cut lines,
 * bad numbers, a wrong header, or something other than a regular file in the state file's place.
 */
#include "workspace/build_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"

namespace zemc {
namespace {

// Spelled out byte for byte, where Header() takes whatever CompactState writes, so that a
// restarted file can be held against a fixed text.
std::string Header0() { return "zembuild-state 1 000000000000\n"; }

// The third word holds a tab and a newline, which also separate the journal's fields and lines,
// and the last word is empty: a round trip fails if either is written raw or the empty word is
// lost.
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

std::string Header() { return CompactState(ScriptRecords()); }

TEST(BuildStateTest, RecordsComeBackAsWritten) {
  ScriptRecords records;
  ASSERT_TRUE(ReplayState(
      Header() + RecordLine("a b.py", Record("/d/a b.xml", 7)), &records));
  ASSERT_EQ(1u, records.count("a b.py"));
  EXPECT_TRUE(records["a b.py"] == Record("/d/a b.xml", 7));
  ScriptRecord none = Record("/d/a.xml", 7);
  // No words must come back as none, not as one empty word.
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
    // A size of "ten" or the unknown letter X must not make the whole replay fail; it only leaves
    // no record of a.py.
    ASSERT_TRUE(ReplayState(Header() + c.lines, &records)) << c.lines;
    if (c.size < 0) {
      EXPECT_EQ(0u, records.count("a.py")) << c.lines;
    } else {
      EXPECT_EQ(c.size, records["a.py"].documentSize) << c.lines;
    }
  }
}

TEST(BuildStateTest, OnlyAStateFileIsReplayed) {
  ScriptRecords records;
  EXPECT_FALSE(ReplayState("", &records));
  EXPECT_FALSE(ReplayState("zembuild-state 2 000000000000\n", &records));
  EXPECT_FALSE(ReplayState(RecordLine("a.py", Record("/a.xml", 1)), &records));
  EXPECT_TRUE(records.empty());
}

bool Append(const std::string& directory, const std::string& lines) {
  std::string reason;
  return AppendToState(directory, lines, false, &reason);
}

// Drops `refused` and `oversize`, so an empty map does not tell a missing file from a refused one.
ScriptRecords Records(const std::string& directory) {
  return ReadState(directory).records;
}

TEST(BuildStateTest, AppendsCreateTheFileAndRewritesKeepItSmall) {
  zemc_test::TempDir dir;
  EXPECT_TRUE(Records(dir.path()).empty());
  ASSERT_TRUE(
      Append(dir.path(), RecordLine("a.py", Record("/a.xml", 1))));
  ScriptRecords records = Records(dir.path());
  ASSERT_EQ(1u, records.size());
  EXPECT_TRUE(records["a.py"] == Record("/a.xml", 1));

  // A build rule per document: drop, record, again and again.
  const std::string record = RecordLine("b.py", Record("/b.xml", 2));
  // Each round writes more than 70 bytes, so 2000 rounds without a rewrite would pass 140000
  // bytes, over the limit checked below (131072 and three records). a.py, written once before,
  // must survive the rewrites.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(Append(dir.path(), DropLine("b.py") + record));
  }
  records = Records(dir.path());
  EXPECT_EQ(2u, records.size());
  EXPECT_TRUE(records["b.py"] == Record("/b.xml", 2));
  const std::string text = zemc_test::ReadFileBytes(StatePathIn(dir.path()));
  EXPECT_LT(text.size(), 3 * record.size() + 2 * 64 * 1024);
}

TEST(BuildStateTest, AFileThatIsNotAStateFileIsStartedAfresh) {
  zemc_test::TempDir dir;
  // The good line after the garbage must not be rescued: with a wrong first line, nothing is
  // replayed.
  zemc_test::WriteFileBytes(
      StatePathIn(dir.path()),
      "garbage\n" + RecordLine("a.py", Record("/a.xml", 1)));
  EXPECT_TRUE(Records(dir.path()).empty());
  ASSERT_TRUE(
      Append(dir.path(), RecordLine("b.py", Record("/b.xml", 1))));
  const ScriptRecords records = Records(dir.path());
  EXPECT_EQ(1u, records.size());
  EXPECT_EQ(1u, records.count("b.py"));
}

// Numbers past 64 bits are not numbers: the line is no record.
TEST(BuildStateTest, ANumberBeyondSixtyFourBitsIsNoRecord) {
  const std::string good = RecordLine("a.py", Record("/a.xml", 1));
  for (const std::string size :
       {"9223372036854775807", "9223372036854775808", "9999999999999999999",
        "-9223372036854775809", "+1", "1x", ""}) {
    std::string line = good;
    // The size is the first field that is just "1"; the + 1 steps over the tab before it, so only
    // the digit is replaced.
    line.replace(line.find("\t1\t") + 1, 1, size);
    ScriptRecords records;
    ASSERT_TRUE(ReplayState(Header0() + line, &records)) << size;
    // The first size is the largest int64_t and is kept. The next is one more, the negative one is
    // one below the least, and a plus sign, a trailing letter or an empty field is refused too.
    EXPECT_EQ(size == "9223372036854775807" ? 1u : 0u, records.size()) << size;
  }
}

// A link is not followed, whatever it points at; a FIFO, a device or a
// directory is not read; a file larger than its directory can need is
// started afresh.
TEST(BuildStateTest, OnlyARegularFileWithinItsBoundIsUsed) {
  struct Case {
    const char* label;
    std::string refused;
    bool oversize;
  };
  const Case cases[] = {
      {"link", "not a regular file (a symbolic link)", false},
      {"fifo", "not a regular file (a FIFO)", false},
      {"directory", "not a regular file (a directory)", false},
      {"large", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    zemc_test::TempDir dir;
    const std::string path = StatePathIn(dir.path());
    const std::string label = c.label;
    zemc_test::WriteFileBytes(dir.File("target"), "precious");
    if (label == "link") {
      ASSERT_EQ(0, symlink("target", path.c_str()));
    } else if (label == "fifo") {
      ASSERT_EQ(0, mkfifo(path.c_str(), 0666));
    } else if (label == "directory") {
      ASSERT_EQ(0, mkdir(path.c_str(), 0777));
    } else {
      Append(dir.path(), RecordLine("a.py", Record("/a.xml", 1)));
      // Grows the file with zero bytes to what ten entries could need, though the directory holds
      // only two: the target and the state file.
      ASSERT_EQ(0, truncate(path.c_str(), StateBound(10)));
    }
    const StateReading reading = ReadState(dir.path());
    EXPECT_EQ(c.refused, reading.refused);
    EXPECT_EQ(c.oversize, reading.oversize != 0);
    EXPECT_TRUE(reading.records.empty());
    std::string reason;
    // c.oversize serves both as `fresh` and as the expected result: a refused path must fail even
    // when there is nothing to append.
    EXPECT_EQ(c.oversize, AppendToState(dir.path(), "", c.oversize, &reason));
    EXPECT_EQ(c.refused, reason);
    EXPECT_EQ("precious", zemc_test::ReadFileBytes(dir.File("target")));
    if (c.oversize) {
      EXPECT_EQ(Header0(), zemc_test::ReadFileBytes(path));
    }
  }
}

}  // namespace
}  // namespace zemc
