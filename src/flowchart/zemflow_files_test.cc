// What zemflow reads and writes: a page written whole or not at all, never
// onto an input by any name or link; inputs that are no regular files
// refused at once; lines and pictures that stay what they claim to be
// whatever bytes the document or the coverage file holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "flowchart/zemflow_run_test.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

TEST(ZemflowFilesTest, OutputThatIsThePackageOrTheCoverageIsRefused) {
  TempDir dir;
  const std::string package = ReadFileBytes(Example("bankpkg.xml"));
  WriteFileBytes(dir.File("bankpkg.xml"), package);
  ASSERT_EQ(0, mkdir(dir.File("pages").c_str(), 0777));
  // A package named like a page of the directory OUT.
  WriteFileBytes(dir.File("pages/index.html"), package);
  WriteFileBytes(dir.File("coverage.json"), "{}");
  struct {
    std::vector<std::string> words;
    std::string input;
    std::string message;
  } cases[] = {
      {{"--package", dir.File("bankpkg.xml"), "--format", "html", "-o",
        dir.File("bankpkg.xml")},
       dir.File("bankpkg.xml"),
       "OUT " + dir.File("bankpkg.xml") + " is the package document " +
           dir.File("bankpkg.xml") + " itself; name another OUT with -o"},
      {{"--package", dir.File("pages/index.html"), "-o", dir.File("pages/")},
       dir.File("pages/index.html"),
       "OUT " + dir.File("pages/index.html") + " is the package document " +
           dir.File("pages/index.html") + " itself; name another OUT with -o"},
      {{"--coverage", dir.File("coverage.json"), "--format", "svg", "-o",
        dir.File("coverage.json")},
       dir.File("coverage.json"),
       "OUT " + dir.File("coverage.json") + " is the coverage file " +
           dir.File("coverage.json") + " itself; name another OUT with -o"},
  };
  for (const auto& c : cases) {
    const std::string before = ReadFileBytes(c.input);
    std::vector<std::string> words = {Example("zbank.xml")};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ProcessResult run = Zemflow(words);
    EXPECT_EQ(2, run.status) << c.message;
    EXPECT_EQ("zemflow: " + c.message + "\n", run.err);
    EXPECT_TRUE(before == ReadFileBytes(c.input)) << c.message;
  }
}

// A write cut short (here by a file size limit, as by a full disk) leaves
// the page that was there, and nothing beside it.
TEST(ZemflowFilesTest, AFailedWriteLeavesTheOldPageWhole) {
  TempDir dir;
  const std::string page = dir.File("bank.html");
  WriteFileBytes(page, "the old page\n");
  const ProcessResult run = RunProcess(
      "/bin/sh", {"sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"",
                  ZEMFLOW_BINARY, Example("zbank.xml"), "-o", page});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("zemflow: cannot write " + page + ": File too large\n", run.err);
  EXPECT_EQ("the old page\n", ReadFileBytes(page));
  EXPECT_EQ(std::vector<std::string>{"bank.html"}, ListDirectory(dir.path()));
}

TEST(ZemflowFilesTest, ACoverageFileThatIsNoRegularFileIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0666));
  ASSERT_EQ(0, symlink("/dev/zero", dir.File("zero").c_str()));
  const struct {
    std::string path;
    const char* kind;
  } cases[] = {
      {dir.File("fifo"), "a FIFO"},
      {dir.File("zero"), "a device"},
      {"/dev/zero", "a device"},
      {dir.path(), "a directory"},
  };
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult run = Zemflow({Example("zbank.xml"), "--coverage",
                                       c.path, "-o", dir.File("p.html")});
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::seconds(1));
    EXPECT_EQ(2, run.status) << c.path;
    EXPECT_EQ("zemflow: cannot read the coverage file " + c.path +
                  ": not a regular file (" + c.kind + ")\n",
              run.err);
    EXPECT_FALSE(FileExists(dir.File("p.html")));
  }
}

TEST(ZemflowFilesTest, ADocumentThatIsNoRegularFileIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(0, mkfifo(dir.File("fifo.xml").c_str(), 0666));
  for (const bool package : {false, true}) {
    for (const auto& [path, kind] :
         {std::pair<std::string, std::string>{dir.File("fifo.xml"), "a FIFO"},
          {"/dev/zero", "a device"},
          {dir.path(), "a directory"}}) {
      const auto started = std::chrono::steady_clock::now();
      const ProcessResult run =
          package ? Zemflow({Example("zbank.xml"), "--package", path, "-o",
                             dir.File("p.html")})
                  : Zemflow({path, "-o", dir.File("p.html")});
      EXPECT_LT(std::chrono::steady_clock::now() - started,
                std::chrono::seconds(1));
      EXPECT_EQ(1, run.status) << path;
      EXPECT_EQ("zemflow: cannot read " + path + ": not a regular file (" +
                    kind + ")\n",
                run.err);
    }
  }
}

// What a coverage file holds is quoted in one line that fakes nothing.
TEST(ZemflowFilesTest, AQuotedFileContentStaysOneLine) {
  TempDir dir;
  const std::string coverage = dir.File("c.json");
  WriteFileBytes(coverage,
                 "{\"format\": \"zemtest-coverage\", \"version\": 1, "
                 "\"documents\": [{\"document\": \"x\\nzemflow: fake\\u001b[0m"
                 "\\u0000end\\r\\u007f\"}]}");
  const ProcessResult run = Zemflow(
      {Example("zbank.xml"), "--coverage", coverage, "-o", dir.File("p.html")});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(1u, CountOccurrences(run.err, "\n"));
  EXPECT_NE(
      std::string::npos,
      run.err.find("only x\\x0Azemflow: fake\\x1B[0m\\x00end\\x0D\\x7F\n"))
      << run.err;
}

// zemc's error lines that zemflow relays quote the document: each stays one
// line, whichever place form it takes (with -w's places once read, without
// when the document cannot be read).
TEST(ZemflowFilesTest, RelayedErrorLinesQuotingTheDocumentStayOneLine) {
  TempDir dir;
  std::string bank = ReadFileBytes(Example("zbank.xml"));
  const std::string name = "<Name>Q100</Name>";
  const size_t at = bank.find(name);
  ASSERT_NE(std::string::npos, at);
  bank.replace(at, name.size(), "<Name>Q-\x1b[31m1\n00</Name>");
  WriteFileBytes(dir.File("doc.xml"), bank);
  const ProcessResult run =
      Zemflow({dir.File("doc.xml"), "-o", dir.File("p.html")});
  EXPECT_NE(0, run.status);
  EXPECT_NE(std::string::npos,
            run.err.find("(Q-\\x1B[31m1\\x0A00) cannot form a Python name\n"))
      << run.err;
  EXPECT_EQ(std::string::npos, run.err.find('\x1b')) << run.err;
}

// Each byte no XML 1.0 attribute may hold, raw and as a character
// reference, in every text field the document gives the picture.
TEST(ZemflowFilesTest, ControlCharactersInEveryTextFieldKeepTheSvgWellFormed) {
  std::string raw;
  std::string references;
  for (int c = 0; c < 0x20; ++c) {
    // A NUL ends the text, 0x1A ends a text-mode file, before the reader.
    if (c != 0 && c != 0x1A) raw += static_cast<char>(c);
    references += "&#" + std::to_string(c) + ";";
  }
  raw += '\x7F';
  references += "&#127;";
  const std::string bank = ReadFileBytes(Example("zbank.xml"));
  const std::regex field("<(Desp|Author|CreateDate|ModifyDate)>([^<]*)</\\1>");
  TempDir dir;
  for (const std::string& bytes : {raw, references}) {
    WriteFileBytes(
        dir.File("doc.xml"),
        std::regex_replace(bank, field, "<$1>$2" + bytes + "x</$1>"));
    for (const char* format : {"svg", "html"}) {
      SCOPED_TRACE(std::string(format) + (bytes == raw ? " raw" : " refs"));
      const std::string out = dir.File(std::string("out.") + format);
      const ProcessResult run =
          Zemflow({dir.File("doc.xml"), "--format", format, "-o", out});
      ASSERT_EQ(0, run.status) << run.err.substr(0, 400);
      const std::string text = ReadFileBytes(out);
      for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        ASSERT_FALSE((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') ||
                     byte == 0x7F)
            << "byte " << static_cast<int>(byte);
      }
      if (std::string(format) == "svg") {
        const ProcessResult lint =
            RunProcess("/usr/bin/xmllint", {"xmllint", "--noout", out});
        EXPECT_EQ(0, lint.status) << lint.err.substr(0, 400);
      }
    }
  }
}

// A package's file name reaches the page only as a path.
TEST(ZemflowFilesTest, APackageNamedLikeAUrlIsLinkedAsAPath) {
  TempDir dir;
  const struct {
    const char* name;
    const char* href;
  } cases[] = {
      {"javascript:alert(1)%0A%2F%2F.xml",
       "./javascript%3Aalert(1)%250A%252F%252F.html#diagram-c2"},
      {"pkg#1.xml", "pkg%231.html#diagram-c2"},
      {"bank pkg?.xml", "bank%20pkg%3F.html#diagram-c2"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir.File(c.name), ReadFileBytes(Example("bankpkg.xml")));
    const ProcessResult run = Zemflow({Example("zbank.xml"), "--package",
                                       dir.File(c.name), "-o",
                                       dir.File("bank.html")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(1u, CountOccurrences(ReadFileBytes(dir.File("bank.html")),
                                   std::string("<a href=\"") + c.href + "\">"))
        << c.name;
  }
}

}  // namespace
}  // namespace zemc_test
