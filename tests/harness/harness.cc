/*
 * Runs the zemc binary as a child process and compares what it prints and writes with the files of
 * a test case directory. CheckCase drives this: it fills real paths into the case's arguments,
 * runs the binary through RunZemc and RunProcess, then compares standard output and the script.
 * Timestamps are masked on both sides of the script comparison. Helpers such as ReadFileBytes and
 * Convert record a test failure and still return what they have, so a caller goes on unless it
 * asserts.
 */
#include "harness/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <iconv.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"

namespace zemc_test {
namespace {

// Reads both pipes until the child closes them; reading one at a time
// could block while the child waits on the other.
void DrainPipes(int outFd, int errFd, ProcessResult* result) {
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result->out, &result->err};
  int open = 2;
  char chunk[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips negative descriptors, so a closed pipe can keep its slot. A hang-up also sets
      // revents, and the read below then returns what is left, or 0 at the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(chunk, static_cast<size_t>(got));
    }
  }
}

std::string Convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
    return std::string();
  }
  std::string out;
  std::vector<char> input(text.begin(), text.end());
  char* in = input.data();
  size_t inLeft = input.size();
  char buffer[8192];
  // With E2BIG the 8192-byte buffer is full but iconv has already advanced in and inLeft, so the
  // next round goes on from there. Another error ends the loop, keeping the text converted so far.
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      ADD_FAILURE() << "text is not valid " << from << " at byte "
                    << (text.size() - inLeft);
      break;
    }
  }
  iconv_close(cd);
  return out;
}

// Does not check i against the size; TimestampAt does so first.
bool IsDigitAt(const std::string& text, size_t i) {
  return text[i] >= '0' && text[i] <= '9';
}

// Does a timestamp start at i? Pattern: dddd-dd-dd dd:dd:dd.ddd
bool TimestampAt(const std::string& text, size_t i) {
  static const char kShape[] = "dddd-dd-dd dd:dd:dd.ddd";
  // sizeof counts the closing zero, so the shape is 23 characters: in a text of 23 bytes, i = 0
  // fits and i = 1 does not.
  if (i + sizeof kShape - 1 > text.size()) return false;
  for (size_t k = 0; k + 1 < sizeof kShape; ++k) {
    if (kShape[k] == 'd' ? !IsDigitAt(text, i + k) : text[i + k] != kShape[k]) {
      return false;
    }
  }
  return true;
}

// A nonzero result makes nftw stop the walk, so the first entry that cannot be removed ends the
// cleanup.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

std::string Substitute(std::string text, const std::string& source,
                       const std::string& destination) {
  text = ReplaceAll(std::move(text), "$SRC", source);
  return ReplaceAll(std::move(text), "$DES", destination);
}

}  // namespace

// argv includes the child's argv[0]; program is the path executed. The status is the exit code,
// 127 when execv fails, or -1 when the child did not exit normally.
ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& argv) {
  ProcessResult result;
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    // A child that reads standard input gets end of file at once instead of waiting on the
    // terminal.
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    execv(program.c_str(), words.data());
    // _exit leaves the parent's copied stdio buffers unflushed and runs no exit handlers in the
    // child.
    _exit(127);
  }
  // While the parent holds the write ends open, the pipes never reach end of file and DrainPipes
  // would not return.
  close(outPipe[1]);
  close(errPipe[1]);
  // Drained before waitpid, since a child blocked on a full pipe would never exit.
  DrainPipes(outPipe[0], errPipe[0], &result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string RunZemc(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"zemc"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = RunProcess(ZEMC_BINARY, argv);
  EXPECT_EQ(result.status, 0) << "zemc must always exit with status 0";
  EXPECT_EQ(result.err, "") << "zemc must write nothing to stderr";
  return result.out;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return std::string();
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    ADD_FAILURE() << "cannot list " << path;
    return names;
  }
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

std::string NormaliseTimestamps(const std::string& text) {
  // As long as the timestamp pattern, 23 characters, so its size is also the step past a match.
  static const std::string kPlaceholder = "YYYY-MM-DD hh:mm:ss.mmm";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (TimestampAt(text, i)) {
      out += kPlaceholder;
      i += kPlaceholder.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string GbkToUtf8(const std::string& gbk) {
  return Convert(gbk, "UTF-8", "GBK");
}

std::string Utf8ToGbk(const std::string& utf8) {
  return Convert(utf8, "GBK", "UTF-8");
}

// Overlapping matches count, as the search resumes one byte further on: "aa" occurs twice in
// "aaa".
size_t CountOccurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

std::string ReplaceAll(std::string text, const std::string& from,
                       const std::string& to) {
  // An empty piece would match at done again and again without advancing.
  if (from.empty()) return text;
  // Built anew in one pass: replacing in place moves the tail every time.
  std::string out;
  out.reserve(text.size());
  size_t done = 0;
  // Text put in is not searched again, and matches do not overlap: replacing "aa" with "b" in
  // "aaa" gives "ba".
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, done)) {
    out.append(text, done, at - done);
    out += to;
    done = at + from.size();
  }
  out.append(text, done, std::string::npos);
  return out;
}

// Reports only the first differing line, as later ones often follow from it.
void ExpectSameText(const std::string& expected, const std::string& actual,
                    const std::string& what) {
  if (expected == actual) return;
  std::istringstream e(expected);
  std::istringstream a(actual);
  std::string eLine;
  std::string aLine;
  for (int line = 1;; ++line) {
    bool eMore = static_cast<bool>(std::getline(e, eLine));
    bool aMore = static_cast<bool>(std::getline(a, aLine));
    if (!eMore && !aMore) break;
    if (eMore != aMore || eLine != aLine) {
      ADD_FAILURE() << what << " differs at line " << line << "\n  expected: "
                    << (eMore ? "[" + eLine + "]" : "<end>")
                    << "\n  actual:   " << (aMore ? "[" + aLine + "]" : "<end>");
      return;
    }
  }
  // Same lines: the texts differ only in the final line feed.
  ADD_FAILURE() << what << " differs in its final line feed (expected "
                << expected.size() << " bytes, got " << actual.size() << ")";
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") +
                        "/zemc-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  }
  path_ = name.data();
}

TempDir::~TempDir() {
  // FTW_DEPTH visits a directory after its contents, because remove deletes only empty ones.
  // FTW_PHYS removes symbolic links without following them.
  nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string CasesRoot() { return std::string(ZEMC_SOURCE_DIR) + "/tests/cases"; }

std::vector<std::string> ListCaseNames() {
  std::vector<std::string> names;
  DIR* dir = opendir(CasesRoot().c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name[0] == '.') continue;
    struct stat info;
    if (stat((CasesRoot() + "/" + name).c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode)) {
      names.push_back(name);
    }
  }
  closedir(dir);
  // readdir promises no order; sorting keeps the list the same between runs.
  std::sort(names.begin(), names.end());
  return names;
}

// Maps "a-b.1" to "a_b_1". Names that differ only in replaced characters become equal.
std::string CaseTestName(const std::string& caseName) {
  std::string name;
  for (char c : caseName) {
    name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  }
  return name;
}

void CheckCase(const std::string& dir, const CaseVariant& variant) {
  TempDir temp;
  const std::string source = dir + "/source.xml";
  const std::string destination = temp.File("out.py");

  std::string argsLine = ReadFileBytes(dir + "/args");
  std::vector<std::string> args = variant.options;
  for (const std::string& word : SplitWords(argsLine)) {
    // Substituted after the split, so a path containing blanks stays one argument.
    args.push_back(Substitute(word, source, destination));
  }
  std::string out = RunZemc(args);
  std::string expectedOut =
      Substitute(ReadFileBytes(dir + "/expected.out"), source, destination);
  ExpectSameText(expectedOut, out, "standard output");

  if (FileExists(dir + "/expected.py")) {
    // Leaves CheckCase here when the script is missing, so the comparison below does not add a
    // second failure.
    ASSERT_TRUE(FileExists(destination)) << "no script was written";
    std::string expected = NormaliseTimestamps(ReadFileBytes(dir + "/expected.py"));
    // Sees the expected text with its timestamps already masked.
    if (variant.rewriteScript != nullptr) {
      expected = variant.rewriteScript(expected);
    }
    // The script is converted from GBK; expected.py is compared as stored, so it must be UTF-8.
    std::string actual = NormaliseTimestamps(GbkToUtf8(ReadFileBytes(destination)));
    ExpectSameText(expected, actual, "script");
  } else if (!FileExists(dir + "/script-may-exist")) {
    // With script-may-exist in the case directory, neither the script's presence nor its content
    // is checked.
    EXPECT_FALSE(FileExists(destination)) << "a script was written";
  }
}

}  // namespace zemc_test
