// Test helpers shared by the unit and end-to-end tests: running the real
// binary, files and temporary directories, GBK text, timestamp
// normalisation and the fixture cases of tests/cases.
#ifndef ZEMC_TESTS_HARNESS_HARNESS_H_
#define ZEMC_TESTS_HARNESS_HARNESS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace zemc_test {

// What a finished child process left behind.
struct ProcessResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status; -1 when it did not exit normally
};

// Runs `program` with the words (argv[0] included) and no standard input.
ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& argv);

// Runs the zemc binary with argv[0] "zemc" and the given words after it.
// Fails the test unless it exits with 0 and writes nothing to stderr.
// Returns its standard output.
std::string RunZemc(const std::vector<std::string>& args);

// The whole file; fails the test when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a directory, "." and ".." left out, in the order read.
std::vector<std::string> ListDirectory(const std::string& path);

// Every "YYYY-MM-DD hh:mm:ss.mmm" of digits becomes that literal text.
// kStampPattern is the same form as a regular expression.
constexpr char kStampPattern[] =
    "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";
std::string NormaliseTimestamps(const std::string& text);

// Fails the test on input that is not valid in the source encoding.
std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);

// How often `piece` occurs in `text`, overlaps included.
size_t CountOccurrences(const std::string& text, const std::string& piece);

// Replaces every occurrence of `from` with `to`.
std::string ReplaceAll(std::string text, const std::string& from,
                       const std::string& to);

// Fails the test unless the texts are equal, naming the first line that
// differs instead of dumping both texts.
void ExpectSameText(const std::string& expected, const std::string& actual,
                    const std::string& what);

// A fresh directory, removed with its contents at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The source tree's tests/cases directory and the case directories in it,
// sorted by name.
std::string CasesRoot();
std::vector<std::string> ListCaseNames();
// A case's name as a test name: letters and digits kept, the rest '_'.
std::string CaseTestName(const std::string& caseName);

// A case run with more options, put before the case's own, whose script
// is the expected one rewritten (unchanged without a rewrite).
struct CaseVariant {
  std::vector<std::string> options;
  std::string (*rewriteScript)(const std::string& expected) = nullptr;
};

// Runs one fixture directory (format in tests/cases/README.md) and checks
// its standard output and script.
void CheckCase(const std::string& dir, const CaseVariant& variant = {});

}  // namespace zemc_test

#endif  // ZEMC_TESTS_HARNESS_HARNESS_H_
