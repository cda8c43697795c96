/*
 * Checks file replacement and bounded reading against real files, links, FIFOs and devices. Each
 * test works in its own temporary directory, prepares it with plain stream helpers that bypass the
 * code under test, then compares contents, directory entries, modes or exact error texts. Counting
 * directory entries is how a stray temporary shows up.
 */
#include "base/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc {
namespace {

// A file that cannot be opened yields an empty string, so a match with non-empty text also proves
// that the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller's next step.
void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ReplacingFileTest, ALinkIsReplacedAndItsTargetLeftAlone) {
  zemc_test::TempDir dir;
  Put(dir.File("document.xml"), "<Project/>");
  // The target is relative, so it resolves inside the link's own directory wherever the temporary
  // directory lies.
  ASSERT_EQ(0, symlink("document.xml", dir.File("script.py").c_str()));
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.File("script.py"), "new\n", &error)) << error;
  EXPECT_EQ("<Project/>", Slurp(dir.File("document.xml")));
  EXPECT_EQ("new\n", Slurp(dir.File("script.py")));
  EXPECT_FALSE(SameFile(dir.File("script.py"), dir.File("document.xml")));
  // The two entries are the document and the replaced script; a third would be a leftover
  // temporary.
  EXPECT_EQ(2u, zemc_test::ListDirectory(dir.path()).size());
}

TEST(ReplacingFileTest, TheOldFileStaysWholeUntilCommitAndItsModeIsKept) {
  zemc_test::TempDir dir;
  const std::string path = dir.File("page.html");
  Put(path, "old page");
  // The mode must differ from what a new file would get: under umask 022, the 0666 passed to Open
  // gives 0644, not 0640.
  ASSERT_EQ(0, chmod(path.c_str(), 0640));
  std::string error;
  {
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path, 0666, &error)) << error;
    ASSERT_TRUE(file.Write("half", &error));
    // The new bytes are already written here, yet the destination's name must still lead to the
    // old ones.
    EXPECT_EQ("old page", Slurp(path));
  }  // dropped without Commit, as by a failure
  EXPECT_EQ("old page", Slurp(path));
  EXPECT_EQ(1u, zemc_test::ListDirectory(dir.path()).size()) << "a temporary was left behind";
  ReplacingFile file;
  ASSERT_TRUE(file.Open(path, 0666, &error));
  ASSERT_TRUE(file.Write("new page", &error));
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ("new page", Slurp(path));
  struct stat status = {};
  ASSERT_EQ(0, stat(path.c_str(), &status));
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(0640u, status.st_mode & 07777);
}

TEST(ReplacingFileTest, RefusesADestinationThatIsNoRegularFile) {
  zemc_test::TempDir dir;
  ASSERT_EQ(0, mkdir(dir.File("sub").c_str(), 0777));
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0666));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir.File("sub"), "not a regular file (a directory)"},
      {dir.File("fifo"), "not a regular file (a FIFO)"},
      {"/dev/null", "not a regular file (a device)"},
      {dir.File("missing/page.html"), "No such file or directory"},
  };
  // The exact reason is compared, so an attempt that fails for some other cause does not pass.
  for (const auto& [path, reason] : cases) {
    std::string error;
    EXPECT_FALSE(WriteWholeFile(path, "x", &error)) << path;
    EXPECT_EQ(reason, error) << path;
  }
}

TEST(RegularFileTest, ReadsOnlyRegularFilesWithinTheirBound) {
  zemc_test::TempDir dir;
  Put(dir.File("small"), "12345");
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0666));
  ASSERT_EQ(0, symlink("small", dir.File("link").c_str()));
  struct Case {
    std::string path;
    ReadLimits limits;
    ReadOutcome outcome;
    std::string text;
    std::string reason;
  };
  // The five-byte file pins the bound as inclusive: 5 reads it, 4 refuses it. The link rows differ
  // only in the flag, which decides whether a link is followed.
  const std::vector<Case> cases = {
      {dir.File("small"), {5, true}, ReadOutcome::kRead, "12345", ""},
      {dir.File("small"), {4, true}, ReadOutcome::kTooLarge, "",
       "larger than 4 bytes"},
      {dir.File("link"), {5, true}, ReadOutcome::kRead, "12345", ""},
      {dir.File("link"), {5, false}, ReadOutcome::kNotRegular, "",
       "not a regular file (a symbolic link)"},
      {dir.File("fifo"), {5, true}, ReadOutcome::kNotRegular, "",
       "not a regular file (a FIFO)"},
      {dir.path(), {5, true}, ReadOutcome::kNotRegular, "",
       "not a regular file (a directory)"},
      {"/dev/zero", {5, true}, ReadOutcome::kNotRegular, "",
       "not a regular file (a device)"},
      {dir.File("none"), {5, true}, ReadOutcome::kMissing, "",
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    // Fresh strings for each case keep one case's result from satisfying the next; a refused read
    // must leave the text empty.
    std::string text;
    std::string reason;
    EXPECT_EQ(c.outcome, ReadRegularFile(c.path, c.limits, &text, &reason))
        << c.path;
    EXPECT_EQ(c.text, text) << c.path;
    EXPECT_EQ(c.reason, reason) << c.path;
  }
}

}  // namespace
}  // namespace zemc
