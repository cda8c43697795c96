/*
 * Checks ScriptStream through real files: what a template, its values and raw bytes leave in the
 * file, and how failures spread to later calls. Tests read the file back after Close, because
 * small writes stay in the buffer until then. Failures come from unfit values, from FailWriteAt
 * and from /dev/full, a Linux device that refuses each write as a full disk would.
 */
#include "base/script_stream.h"

#include <sys/stat.h>

#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc {
namespace {

// stream_ is declared last and so destroyed first: a stream left open is closed while temp_ still
// exists.
class ScriptStreamTest : public ::testing::Test {
 protected:
  void OpenFile() {
    path_ = temp_.File("out.py");
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_GE(stream_.Open(path_.c_str()), 0);
  }
  std::string Contents() { return zemc_test::ReadFileBytes(path_); }

  zemc_test::TempDir temp_;
  std::string path_;
  ScriptStream stream_;
};

constexpr FixedText kPlain("plain\n");
constexpr Template<'s'> kOne("%s");
constexpr Template<'s', 's', 's'> kThreeTexts("%s|%s|%s\n");
constexpr Template<'u', 'u', 'u'> kThreeUnsigned("%u %u %u\n");
constexpr Template<'d', 'd', 'd', 'd'> kFourSigned("%d %d %d %d\n");
constexpr Template<'s', 'u', 'u'> kNodeName("T%s_STEP%u_NODE%u");

TEST_F(ScriptStreamTest, FillsPlaceholders) {
  OpenFile();
  EXPECT_TRUE(stream_.Write(kPlain));
  // The cast is needed: a bare nullptr has a type of its own, which no 's' placeholder accepts.
  EXPECT_TRUE(
      stream_.Write(kThreeTexts, "a", static_cast<const char*>(nullptr), ""));
  EXPECT_TRUE(stream_.Write(kThreeUnsigned, 0u, 42u, UINT32_MAX));
  // INT32_MIN gives the longest number, 11 characters with its sign.
  EXPECT_TRUE(stream_.Write(kFourSigned, 0, -5, INT32_MAX, INT32_MIN));
  // not ours: written as is
  EXPECT_TRUE(stream_.Write(FixedText("100%% %x %\n")));
  EXPECT_TRUE(stream_.Write(kNodeName, "Pay", 3u, 12u));
  // The byte after this '%' is the terminator, so a scan that skipped two bytes would run out of
  // the text.
  EXPECT_TRUE(stream_.Write(FixedText("%")));
  // Document text is a value, never a template.
  EXPECT_TRUE(stream_.Write(Template<'s'>("[%s]\n"), "50%s %d %%"));
  // The length counts, not the zero byte: all 9 bytes must arrive.
  EXPECT_TRUE(stream_.WriteBytes("raw\0bytes", 9));
  EXPECT_TRUE(stream_.Close());
  EXPECT_EQ(Contents(),
            "plain\n"
            "a|(null)|\n"
            "0 42 4294967295\n"
            "0 -5 2147483647 -2147483648\n"
            "100% %x %\n"
            "TPay_STEP3_NODE12%"
            "[50%s %d %%]\n" +
                std::string("raw\0bytes", 9));
}

// Escaped values keep their place among plain ones; the quote that a
// comment text must not join is the template's own next byte.
TEST_F(ScriptStreamTest, EscapesDocumentTextForItsPythonContext) {
  OpenFile();
  // The 0x5c behind 0x81 is half of a GBK character and stays single, while the real backslash is
  // doubled.
  EXPECT_TRUE(stream_.Write(Template<'s', 'u', 's'>("f(\"%s\", %u, \"%s\")\n"),
                            InString("a\"b\\"), 7u, InString("\x81\x5c\n")));
  // In x'''y the third quote is escaped; in end' the last one is, because the template's '''
  // follows it.
  EXPECT_TRUE(stream_.Write(Template<'s', 's'>("'''%s\n%s'''\n"),
                            InComment("x'''y"), InComment("end'")));
  // A null text becomes (null) in an escaped value too, and a plain value keeps its quote
  // unescaped.
  EXPECT_TRUE(stream_.Write(Template<'s', 's'>("%s|%s\n"), InString(nullptr),
                            "k\"ept"));
  EXPECT_TRUE(stream_.Close());
  EXPECT_EQ(Contents(),
            "f(\"a\\\"b\\\\\", 7, \"\x81\x5c\\n\")\n"
            "'''x''\\'y\nend\\''''\n"
            "(null)|k\"ept\n");
}

// The build refuses these with typed templates; the untyped write still
// fails them at run time.
TEST_F(ScriptStreamTest, EscapedTextIsStillTextToTheTemplate) {
  OpenFile();
  EXPECT_FALSE(stream_.WriteFormatted("%u", {InString("1")}));
  EXPECT_FALSE(stream_.Close());
}

TEST_F(ScriptStreamTest, TemplateAskingForMissingOrWrongValueFails) {
  OpenFile();
  // The first %s is filled; the second finds no value left.
  EXPECT_FALSE(stream_.WriteFormatted("%s %s", {"one"}));
  EXPECT_FALSE(stream_.Write(kPlain)) << "failures are sticky";
  EXPECT_FALSE(stream_.Close());

  // Opening again clears the sticky failure, so the next check starts fresh.
  OpenFile();
  EXPECT_FALSE(stream_.WriteFormatted("%s", {5u}));
  EXPECT_FALSE(stream_.Close());
}

TEST_F(ScriptStreamTest, LargeWritesArriveIntact) {
  OpenFile();
  std::string expected;
  std::string line(1000, 'x');
  line += '\n';
  for (int i = 0; i < 3000; ++i) {  // about 3 MiB through the buffer
    ASSERT_TRUE(stream_.Write(Template<'u', 's'>("%u:%s"),
                              static_cast<uint32_t>(i), line.c_str()));
    expected += std::to_string(i) + ":" + line;
  }
  std::string big(3u << 20, 'y');  // larger than the buffer in one call
  ASSERT_TRUE(stream_.WriteBytes(big.data(), big.size()));
  expected += big;
  // Shows that buffering goes on in order after a direct write.
  ASSERT_TRUE(stream_.WriteBytes("end", 3));
  expected += "end";
  ASSERT_TRUE(stream_.Close());
  // Compared as a bool so that a mismatch does not print megabytes.
  EXPECT_TRUE(Contents() == expected) << "file differs from what was written";
}

TEST_F(ScriptStreamTest, FileIsCreatedForTheOwnerAndTruncated) {
  path_ = temp_.File("out.py");
  zemc_test::WriteFileBytes(path_, "old text that is longer");
  ASSERT_GE(stream_.Open(path_.c_str()), 0);
  ASSERT_TRUE(stream_.Write(FixedText("new")));
  ASSERT_TRUE(stream_.Close());
  EXPECT_EQ(Contents(), "new");
  // A new file is needed for the mode, which open applies only when it creates one.
  std::string fresh = temp_.File("fresh.py");
  ASSERT_GE(stream_.Open(fresh.c_str()), 0);
  ASSERT_TRUE(stream_.Close());
  struct stat info;
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ScriptStreamTest, InjectedFaultFailsThatWriteAndEveryLaterOne) {
  // Armed before Open, which keeps the countdown.
  stream_.FailWriteAt(3);
  OpenFile();
  EXPECT_TRUE(stream_.Write(FixedText("one\n")));
  EXPECT_TRUE(stream_.WriteBytes("two\n", 4));
  EXPECT_FALSE(stream_.Write(FixedText("three\n")));
  EXPECT_FALSE(stream_.Write(FixedText("four\n")));
  // The flush itself succeeds here; the earlier failure makes Close return false.
  EXPECT_FALSE(stream_.Close());
  // What was written before the failing write stays in the file.
  EXPECT_EQ(Contents(), "one\ntwo\n");
}

TEST_F(ScriptStreamTest, FullDiskFailsAtTheFlush) {
  ASSERT_GE(stream_.Open("/dev/full"), 0);
  // The text is only copied into the buffer, so the full disk is not noticed yet.
  EXPECT_TRUE(stream_.Write(kPlain));
  EXPECT_FALSE(stream_.Close());
}

TEST_F(ScriptStreamTest, FullDiskFailsTheWriteThatOverflowsTheBuffer) {
  ASSERT_GE(stream_.Open("/dev/full"), 0);
  std::string chunk(256 * 1024, 'z');
  bool failed = false;
  // Eight chunks of 256 KiB fill the buffer exactly; the ninth forces the flush that fails. The 64
  // only bounds the loop.
  for (int i = 0; i < 64 && !failed; ++i) {
    failed = !stream_.WriteBytes(chunk.data(), chunk.size());
  }
  EXPECT_TRUE(failed);
  EXPECT_FALSE(stream_.Write(kPlain));
  EXPECT_FALSE(stream_.Close());
}

TEST_F(ScriptStreamTest, UnopenedStreamRefusesEverything) {
  EXPECT_EQ(stream_.Open(nullptr), -1);
  // O_CREAT makes the file but not its missing directories.
  EXPECT_EQ(stream_.Open(temp_.File("no/such/dir.py").c_str()), -1);
  EXPECT_FALSE(stream_.IsOpen());
  EXPECT_FALSE(stream_.Write(kPlain));
  EXPECT_FALSE(stream_.Close());
}

TEST_F(ScriptStreamTest, SecondCloseReportsNothingOpen) {
  OpenFile();
  EXPECT_TRUE(stream_.Close());
  // False here means that nothing was open, not that data was lost.
  EXPECT_FALSE(stream_.Close());
  EXPECT_FALSE(stream_.Write(kPlain));
}

}  // namespace
}  // namespace zemc
