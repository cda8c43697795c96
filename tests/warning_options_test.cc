// The -w words through the real zemc: which findings are printed, which
// of them fail the compile, and that a word zemc does not take fails the
// compile before anything is read or written. The findings are those of
// the fixture flow-werror-no-script, as its expected.out lists them.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

const std::string kFixture = CasesRoot() + "/flow-werror-no-script";
const char kPlaceholder[] = "an older script\n";

struct WarningCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<int> printed;  // the codes of the lines printed, in order
  int errors;                // the count the 189 line gives; 0: ZEMC:OK!
  const char* refused;       // the word the 191 line names; null: none
};

// The lines of the fixture's expected output: the ones before the first
// finding, and each finding's line by its code.
struct ExpectedLines {
  std::string head;
  std::map<int, std::string> findings;
};

ExpectedLines ReadExpected(const std::string& source,
                           const std::string& script) {
  std::string text = ReadFileBytes(kFixture + "/expected.out");
  text = ReplaceAll(ReplaceAll(text, "$SRC", source), "$DES", script);
  ExpectedLines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t code = line.rfind(" [W");
    if (line.find(": warning: ") != std::string::npos &&
        code != std::string::npos) {
      lines.findings[std::stoi(line.substr(code + 3))] = line + "\n";
    } else if (lines.findings.empty()) {
      lines.head += line + "\n";
    }
  }
  return lines;
}

std::string Paths(const std::string& source, const std::string& script) {
  return "ZEMC:SRC = " + source + "\nZEMC:DES = " + script + "\n";
}

class WarningOptionsTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(WarningOptionsTest, PrintsAndFailsAsTheWordsSay) {
  const WarningCase& c = GetParam();
  const std::string source = kFixture + "/source.xml";
  // The refusal comes before the document is read, so it is the same in
  // either mode; the findings are a package's.
  const std::vector<std::string> modes =
      c.refused != nullptr ? std::vector<std::string>{"-m3", "-m2"}
                           : std::vector<std::string>{"-m3"};
  for (const std::string& mode : modes) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const std::string script = dir.File("pkg.py");
    WriteFileBytes(script, kPlaceholder);
    std::vector<std::string> args = {mode, "-s" + source, "-d" + script};
    args.insert(args.end(), c.options.begin(), c.options.end());

    std::string expected;
    if (c.refused != nullptr) {
      expected = Paths(source, script) +
                 "ERROR: CODE=191 DESP=-w takes all, error, no-W<code> and "
                 "error=W<code> (codes W101 to W112), not \"" +
                 c.refused + "\"\nZEMC:FAILED!\n";
    } else {
      const ExpectedLines lines = ReadExpected(source, script);
      expected = lines.head;
      for (int code : c.printed) expected += lines.findings.at(code);
      expected += c.errors == 0
                      ? "ZEMC:OK!\n"
                      : "ERROR: CODE=189 DESP=" + std::to_string(c.errors) +
                            " flow check warning(s) with -w error\n"
                            "ZEMC:FAILED!\n";
    }
    EXPECT_EQ(expected, RunZemc(args));
    // A failed compile leaves the file at the destination as it was.
    const bool failed = c.refused != nullptr || c.errors != 0;
    EXPECT_EQ(failed, ReadFileBytes(script) == kPlaceholder);
  }
}

const std::vector<int> kEvery = {101, 104, 106, 109, 111};

const WarningCase kWarningCases[] = {
    {"All", {"-w", "all"}, kEvery, 0, nullptr},
    {"Error", {"-w", "error"}, kEvery, 5, nullptr},
    {"OneOff", {"-w", "no-W104"}, {101, 106, 109, 111}, 0, nullptr},
    {"SeveralOptionsAndSpellings",
     {"-wno-W101,no-W104", "-W", "no-W111"}, {106, 109}, 0, nullptr},
    {"OneAnError", {"-w", "error=W104"}, kEvery, 1, nullptr},
    {"AnErrorNotFound", {"-w", "error=W103"}, kEvery, 0, nullptr},
    {"ErrorsButSomeOff", {"-w", "error,no-W104,no-W106"}, {101, 109, 111}, 3,
     nullptr},
    {"OffThenError", {"-w", "no-W104,error"}, {101, 106, 109, 111}, 4, nullptr},
    {"ErrorThenOff", {"-w", "error=W104,no-W104"}, {101, 106, 109, 111}, 0,
     nullptr},
    {"OffThenAnError", {"-w", "no-W104,error=W104"}, kEvery, 1, nullptr},
    {"AllLastStartsOver", {"-w", "error", "-w", "all"}, kEvery, 0, nullptr},
    {"ErrorLast", {"-w", "all", "-w", "error"}, kEvery, 5, nullptr},
    {"EveryFindingOff",
     {"-w", "error,no-W101,no-W104,no-W106,no-W109,no-W111"}, {}, 0, nullptr},
    {"Misspelt", {"-w", "eror"}, {}, 0, "eror"},
    {"UnknownCode", {"-w", "all,no-W999"}, {}, 0, "no-W999"},
    {"CodeSpeltOtherwise", {"-w", "error", "-w", "error=W0101"}, {}, 0,
     "error=W0101"},
    {"EmptyWord", {"-w", "all,,error"}, {}, 0, ""},
    {"FirstRefusedWordOnly", {"-w", "Error", "-w", "eror"}, {}, 0, "Error"},
};

INSTANTIATE_TEST_SUITE_P(
    Warnings, WarningOptionsTest, ::testing::ValuesIn(kWarningCases),
    [](const ::testing::TestParamInfo<WarningCase>& info) {
      return std::string(info.param.name);
    });

// The migration warnings of the fixture py3-migration-warnings: made with
// -p3 only, and switched by the same words as the others.
struct MigrationCase {
  const char* name;
  std::vector<std::string> options;
  int printed;  // warning lines
  const char* verdict;
};

class MigrationWarningsTest : public ::testing::TestWithParam<MigrationCase> {
};

TEST_P(MigrationWarningsTest, FollowTheWords) {
  const MigrationCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {
      "-m2", "-vt", "-s" + CasesRoot() + "/py3-migration-warnings/source.xml",
      "-d" + dir.File("t.py")};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const std::string out = RunZemc(args);
  int printed = 0;
  for (size_t at = out.find(": warning: "); at != std::string::npos;
       at = out.find(": warning: ", at + 1)) {
    ++printed;
  }
  EXPECT_EQ(c.printed, printed) << out;
  EXPECT_NE(std::string::npos, out.find(c.verdict)) << out;
}

const MigrationCase kMigrationCases[] = {
    {"WithoutP3None", {"-w", "error"}, 0, "ZEMC:OK!\n"},
    {"All", {"-p3", "-w", "all"}, 30, "ZEMC:OK!\n"},
    // The has_key lines (two) and the print statements (two) off.
    {"SomeOff", {"-p3", "-w", "error,no-W231,no-W201"}, 26,
     "CODE=189 DESP=26 flow check"},
    {"OneAnError", {"-p3", "-w", "error=W210"}, 30,
     "CODE=189 DESP=1 flow check"},
    {"RefusedWordNamesBothRanges",
     {"-p3", "-w", "all,no-W212"}, 0,
     "CODE=191 DESP=-w takes all, error, no-W<code> and error=W<code> "
     "(codes W101 to W112 and W201 to W242), not \"no-W212\"\nZEMC:FAILED!"},
    // Without -p3 the words are taken, and the line names the flow codes.
    {"WordsTakenWithoutP3", {"-w", "all,no-W242"}, 0, "ZEMC:OK!\n"},
    {"RefusedWithoutP3", {"-w", "no-W212"}, 0,
     "(codes W101 to W112), not \"no-W212\"\nZEMC:FAILED!"},
};

INSTANTIATE_TEST_SUITE_P(
    Migration, MigrationWarningsTest, ::testing::ValuesIn(kMigrationCases),
    [](const ::testing::TestParamInfo<MigrationCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace zemc_test
