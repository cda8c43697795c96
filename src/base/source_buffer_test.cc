/*
 * Runs LoadSource and ReleaseSource on real files in a temporary directory and checks the status,
 * the converted text and the state of the record afterwards. The fixture owns one record, which
 * its destructor releases if a test leaves it with a size. A failed load past the argument checks
 * and a successful release both zero that size, so a test must set it again before it reuses the
 * record.
 */
#include "base/source_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc {
namespace {

class SourceBufferTest : public ::testing::Test {
 protected:
  SourceBufferTest() { source_.size = sizeof(SourceBuffer); }
  ~SourceBufferTest() override {
    // A cleared record has size 0 and would be refused. One that was never loaded still has its
    // size, and releasing it merely frees a null pointer.
    if (source_.size != 0) ReleaseSource(&source_);
  }

  std::string Write(const std::string& bytes) {
    std::string path = temp_.File("doc.xml");
    zemc_test::WriteFileBytes(path, bytes);
    return path;
  }

  void ExpectCleared() {
    EXPECT_EQ(source_.size, 0u);
    EXPECT_EQ(source_.text, nullptr);
    EXPECT_EQ(source_.length, 0u);
  }

  zemc_test::TempDir temp_;
  SourceBuffer source_ = {};
};

struct TextModeCase {
  const char* name;
  std::string file;
  std::string loaded;
};

class TextModeTest : public SourceBufferTest,
                     public ::testing::WithParamInterface<TextModeCase> {};

TEST_P(TextModeTest, LoadsConvertedText) {
  ASSERT_EQ(LoadSource(&source_, Write(GetParam().file).c_str()), 0u);
  EXPECT_EQ(source_.size, sizeof(SourceBuffer));
  // The text has no terminating NUL, so the string is built from its length; this also keeps a
  // zero byte inside it.
  EXPECT_EQ(std::string(source_.text, source_.length), GetParam().loaded);
}

// The cut at 0x1A comes before the line ends are converted: in "a\r\x1A\n" the CR becomes the last
// byte and stays. In "a\r\r\nb" only the second CR stands before an LF, so one CR is dropped and
// "a\r\nb" remains.
const TextModeCase kTextModeCases[] = {
    {"Plain", "<a>b</a>\n", "<a>b</a>\n"},
    {"CrLf", "<a>\r\nb\r\n</a>\r\n", "<a>\nb\n</a>\n"},
    {"LoneCrKept", "a\rb\r", "a\rb\r"},
    {"CrCrLf", "a\r\r\nb", "a\r\nb"},
    {"CtrlZEndsText", "<a>b\x1A</a>\r\n", "<a>b"},
    {"CrLfAfterCtrlZIgnored", "a\r\n\x1A\r\n", "a\n"},
    {"CrBeforeCtrlZKept", "a\r\x1A\n", "a\r"},
    {"GbkBytesKept", "<N>\xC3\xFB\xB3\xC6</N>", "<N>\xC3\xFB\xB3\xC6</N>"},
    {"ZeroByteKept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

INSTANTIATE_TEST_SUITE_P(
    Loader, TextModeTest, ::testing::ValuesIn(kTextModeCases),
    [](const ::testing::TestParamInfo<TextModeCase>& info) {
      return std::string(info.param.name);
    });


TEST_F(SourceBufferTest, LargeTextLoadsWhole) {
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) {
    text += "<Line>" + std::to_string(i) + "</Line>\r\n";
  }
  std::string expected = zemc_test::ReplaceAll(text, "\r\n", "\n");
  ASSERT_EQ(LoadSource(&source_, Write(text).c_str()), 0u);
  EXPECT_EQ(std::string(source_.text, source_.length), expected);
}

// A 0x1A byte first leaves no text, as an empty file does.
TEST_F(SourceBufferTest, EmptyTextIsRefusedAndRecordCleared) {
  // The empty file is refused by its size before a buffer exists; the others are read first and
  // refused when conversion leaves length 0.
  for (const char* file : {"", "\x1A", "\x1A<a/>", "\x1A\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(file));
    source_.size = sizeof(SourceBuffer);
    // This pointer is not from the heap, so the test also relies on LoadSource overwriting an old
    // text pointer without freeing it.
    source_.text = reinterpret_cast<char*>(&source_);  // stale values
    source_.length = 99;
    EXPECT_EQ(LoadSource(&source_, Write(file).c_str()), kLoadEmpty);
    ExpectCleared();
  }
}

TEST_F(SourceBufferTest, WhatIsNoRegularFileCannotBeOpened) {
  std::string fifo = temp_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO without a writer must neither block the loader nor be read.
  for (const std::string& path :
       {temp_.path(), temp_.File("missing.xml"), fifo, std::string("/dev/null")}) {
    // The directory and /dev/null can be opened for reading, but fail the check for a regular file
    // and give the same status as a missing path.
    EXPECT_EQ(LoadSource(&source_, path.c_str()), kLoadOpen) << path;
    ExpectCleared();
    source_.size = sizeof(SourceBuffer);
  }
}

TEST_F(SourceBufferTest, FileTooLargeForTheLengthIsRefused) {
  // Sparse: nothing is written or read, the size alone decides.
  std::string path = temp_.File("huge.xml");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The size itself fits in 32 bits, but the 4096 bytes of extra room do not: 4294963295 + 4096 is
  // 4294967391, which is 96 above UINT32_MAX.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(UINT32_MAX) - 4000), 0);
  close(fd);
  EXPECT_EQ(LoadSource(&source_, path.c_str()), kLoadAllocate);
  ExpectCleared();
}

TEST_F(SourceBufferTest, ArgumentChecks) {
  EXPECT_EQ(LoadSource(nullptr, "x"), kLoadNoRecord);
  SourceBuffer small = {};
  small.size = sizeof(SourceBuffer) - 1;
  EXPECT_EQ(LoadSource(&small, "x"), kLoadRecordSize);
  EXPECT_EQ(small.size, sizeof(SourceBuffer) - 1) << "refused record changed";
  // The path is checked before the record is cleared, so source_ keeps its size here.
  EXPECT_EQ(LoadSource(&source_, nullptr), kLoadNoPath);
  EXPECT_EQ(ReleaseSource(nullptr), kReleaseNoRecord);
  EXPECT_EQ(ReleaseSource(&small), kReleaseRecordSize);
}

TEST_F(SourceBufferTest, SecondReleaseIsRefused) {
  ASSERT_EQ(LoadSource(&source_, Write("<a/>").c_str()), 0u);
  EXPECT_EQ(ReleaseSource(&source_), 0u);
  ExpectCleared();
  // The first release set the size to 0, so the size check stops this call before it reaches free.
  EXPECT_EQ(ReleaseSource(&source_), kReleaseRecordSize);
  ExpectCleared();
}

TEST_F(SourceBufferTest, ReloadAfterRelease) {
  ASSERT_EQ(LoadSource(&source_, Write("<a/>").c_str()), 0u);
  ASSERT_EQ(ReleaseSource(&source_), 0u);
  source_.size = sizeof(SourceBuffer);
  ASSERT_EQ(LoadSource(&source_, Write("<b></b>").c_str()), 0u);
  EXPECT_EQ(std::string(source_.text, source_.length), "<b></b>");
}

}  // namespace
}  // namespace zemc
