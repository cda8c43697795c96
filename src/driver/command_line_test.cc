/*
 * Checks the command line at two levels: runs of the tool through RunZemc, compared with their
 * complete expected output, and direct calls of ParseCommandLine and NextOption for the fields and
 * scanner positions that output does not show. Three case tables feed the parameterized suites, so
 * a new combination of words usually needs only a new row. Rows leave out the program name. The
 * plain tests at the end cover a null record, path length and the scanner by itself.
 */
#include "driver/command_line.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc {
namespace {

using zemc_test::RunZemc;

// Has to match PrintUsage byte for byte, including the blank at the end of the -vt and -m lines.
// PrintUsage takes the program name from argv[0], so the text fits only a run whose word 0 is
// "zemc" or null.
const char kUsage[] =
    "ZEM Compiler for IDE version(1.00)\n"
    "Copyright (C) 2026 The zemc developers. All rights reserved.\n"
    "Written by the zemc developers; see README.md.\n"
    "\nUsage:\n"
    "   zemc -m$MODE -s$PATH\\Project.src -d$PATH\\PythonScript.py\n"
    "Options:\n"
    "   -s  Project Source\n"
    "   -d  Python Script\n"
    "   -vt Virtual Mode \n"
    "   -m  Compiler Mode \n"
    "       0 - ZEM Tech Element Component Compiler\n"
    "       1 - ZEM Trade Compiler V2\n"
    "       2 - ZEM Trade Compiler V3\n"
    "       3 - ZEM Package Compiler V3\n";

// A source that cannot exist, so mode 2 and 3 fail at loading whatever the
// readers do.
const char kMissing[] = "/nonexistent-zemc-dir/a.xml";

// The two lines printed once the parse has returned 0, before any compile starts. As the whole
// expected output they mean that the mode has no compiler.
std::string Paths(const std::string& source, const std::string& destination) {
  return "ZEMC:SRC = " + source + "\nZEMC:DES = " + destination + "\n";
}

// What a project compile prints when its source cannot be loaded. Only mode 2 leads here, so a row
// expecting this text also proves how its -m was read.
std::string ProjectLoadFailure() {
  return Paths(kMissing, "out.py") +
         "ERROR: CODE=172 DESP=Load Source XML Project failure!\n"
         "ZEMC:FAILED!\n";
}

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  std::string expected;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Compares the text as a whole, so an extra line fails as surely as a missing or wrong one.
TEST_P(CommandLineTest, PrintsExpectedOutput) {
  EXPECT_EQ(RunZemc(GetParam().args), GetParam().expected);
}

// Longer than the 299 bytes a path field keeps. It must stay above the table, which copies it:
// objects in one source file are initialized in the order they are defined.
const std::string kLongPath(400, 'p');

// Rows that expect kUsage end with givenFlags short of 0xFF or have no words at all. In
// LoneDashEndsScan, for one, the scan stops before -d, which leaves 0x0F. In SourceGivenLater the
// first -s finds a dash word and is passed over, -d is still read, and the second -s completes the
// line.
const CommandLineCase kCommandLineCases[] = {
    {"NoArguments", {}, kUsage},
    {"NoDestination", {"-s", "a.xml", "-m", "2"}, kUsage},
    {"ModeAttached", {"-m2", "-s", kMissing, "-d", "out.py"},
     ProjectLoadFailure()},
    {"ModeSeparate", {"-m", "2", "-s", kMissing, "-d", "out.py"},
     ProjectLoadFailure()},
    {"ModeElevenIsTwo", {"-m", "11", "-s", kMissing, "-d", "out.py"},
     ProjectLoadFailure()},
    {"UpperCaseLetters", {"-M2", "-S", kMissing, "-Dout.py"},
     ProjectLoadFailure()},
    {"VirtualModeDoesNotChangeLoadFailure",
     {"-vt", "-m2", "-s", kMissing, "-d", "out.py"}, ProjectLoadFailure()},
    {"PackageLoadFailure", {"-m3", "-vt", "-s", kMissing, "-d", "out.py"},
     Paths(kMissing, "out.py") +
         "ERROR: CODE=45 DESP=Load Source XML Package failure!\n"
         "ZEMC:FAILED!\n"},
    // -m-7 is mode 249: nothing to compile, no verdict.
    {"NegativeModeWraps", {"-m-7", "-s", kMissing, "-d", "out.py"},
     Paths(kMissing, "out.py")},
    // -m before a word with '-' has no argument; -7 is skipped together
    // with the word after it, so the mode stays 0.
    {"ModeBeforeDashWord", {"-m", "-7", "2", "-s", kMissing, "-d", "out.py"},
     Paths(kMissing, "out.py")},
    {"ModeAsLastWord", {"-s", kMissing, "-d", "out.py", "-m"},
     Paths(kMissing, "out.py")},
    {"ModeZero", {"-m0", "-s", "a.xml", "-d", "out.py"}, Paths("a.xml", "out.py")},
    {"ModeOne", {"-m1", "-s", "a.xml", "-d", "out.py"}, Paths("a.xml", "out.py")},
    {"ModeFour", {"-m4", "-s", "a.xml", "-d", "out.py"}, Paths("a.xml", "out.py")},
    {"SourceWithoutArgument", {"-s", "-d", "out.py"}, kUsage},
    {"SourceGivenLater", {"-s", "-d", "out.py", "-s", "b.xml"},
     Paths("b.xml", "out.py")},
    {"RepeatedOptionOverwrites", {"-s", "a.xml", "-d", "x.py", "-sb.xml", "-dy.py"},
     Paths("b.xml", "y.py")},
    {"UnknownOptionSkipsItsArgument", {"-x", "foo", "-s", "a", "-d", "b"},
     Paths("a", "b")},
    {"ColonOptionIgnored", {"-:", "-s", "a", "-d", "b"}, Paths("a", "b")},
    {"FirstWordWithoutDash", {"a.xml", "-s", "a", "-d", "b"}, kUsage},
    {"DoubleDashEndsScan", {"--", "-s", "a", "-d", "b"}, kUsage},
    {"LoneDashEndsScan", {"-s", "a", "-", "-d", "b"}, kUsage},
    {"LongSourcePathIsCut", {"-s", kLongPath, "-d", "b"},
     Paths(kLongPath.substr(0, 299), "b")},
    // A -w word zemc does not take fails the compile before the document
    // is read; where nothing is compiled, or the line is incomplete,
    // nothing looks at it.
    {"RefusedWarningWordFailsBeforeLoading",
     {"-m2", "-s", kMissing, "-d", "out.py", "-w", "eror"},
     Paths(kMissing, "out.py") +
         "ERROR: CODE=191 DESP=-w takes all, error, no-W<code> and "
         "error=W<code> (codes W101 to W112), not \"eror\"\n"
         "ZEMC:FAILED!\n"},
    {"ModeWithoutCompilerTakesAnyWarningWord",
     {"-m0", "-w", "eror", "-s", "a.xml", "-d", "out.py"},
     Paths("a.xml", "out.py")},
    {"UsageWinsOverARefusedWarningWord", {"-w", "eror", "-s", "a.xml"}, kUsage},
};

// Names each test after its row, as in PrintsExpectedOutput/ModeZero, where googletest would
// otherwise use the row's index and rename tests when a row is inserted.
INSTANTIATE_TEST_SUITE_P(
    Driver, CommandLineTest, ::testing::ValuesIn(kCommandLineCases),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
      return std::string(info.param.name);
    });

// The record itself, for what standard output does not show.
struct RecordCase {
  std::vector<const char*> words;  // after the program name
  uint8_t mode;
  uint8_t virtualMode;
};

class ParseRecordTest : public ::testing::TestWithParam<RecordCase> {};

// Each row must include -s a and -d b, since the body demands status 0 and checks these two paths.
TEST_P(ParseRecordTest, FillsRecord) {
  // No null word is needed at the end, as the scanner stops at argc.
  std::vector<const char*> argv = {"zemc"};
  argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
  // Garbage in every byte: the parse must set each field itself. The
  // record is plain data, so the bytes may be written over.
  static_assert(std::is_trivially_copyable_v<CompileOptions>);
  CompileOptions options;
  // The filler is nonzero, so a field the parse left alone shows up as a wrong value instead of
  // passing for a cleared one.
  std::memset(static_cast<void*>(&options), 0x5A, sizeof options);
  ASSERT_EQ(ParseCommandLine(&options, static_cast<int32_t>(argv.size()),
                             argv.data()),
            0u);
  EXPECT_EQ(options.givenFlags, kAllGiven);
  EXPECT_EQ(options.mode, GetParam().mode);
  EXPECT_EQ(options.virtualMode, GetParam().virtualMode);
  EXPECT_STREQ(options.sourcePath, "a");
  EXPECT_STREQ(options.destinationPath, "b");
  // No row has a -w, so the policy must be in its initial state, which is not enabled.
  EXPECT_FALSE(options.warnings.enabled());
  EXPECT_FALSE(options.warningRefused);
}

// A -v takes any next word without a dash, so both "x" and "0" switch virtual mode on; before a
// dash word or at the end it has no argument and the field stays 0. For the mode, 20 leaves 2 on
// division by 9, and -7 is stored as 256 - 7 = 249. The row with " +3x" relies on ParseInteger
// accepting a leading blank and a plus sign and stopping at the x.
const RecordCase kRecordCases[] = {
    {{"-s", "a", "-d", "b"}, 0, 0},
    {{"-vt", "-s", "a", "-d", "b"}, 0, 1},
    {{"-v", "x", "-s", "a", "-d", "b"}, 0, 1},
    {{"-V", "0", "-s", "a", "-d", "b"}, 0, 1},
    {{"-v", "-s", "a", "-d", "b"}, 0, 0},
    {{"-s", "a", "-d", "b", "-v"}, 0, 0},
    {{"-m-7", "-s", "a", "-d", "b"}, 249, 0},
    {{"-m", "20", "-s", "a", "-d", "b"}, 2, 0},
    {{"-m", " +3x", "-s", "a", "-d", "b"}, 3, 0},
    // Far beyond int32: saturated to 2147483647 (remainder 1) and
    // -2147483648 (remainder -2, the byte 254), never undefined.
    {{"-m99999999999999999999", "-s", "a", "-d", "b"}, 1, 0},
    {{"-m-99999999999999999999", "-s", "a", "-d", "b"}, 254, 0},
};

INSTANTIATE_TEST_SUITE_P(Driver, ParseRecordTest,
                         ::testing::ValuesIn(kRecordCases));

// -p takes an argument like every letter; only one that begins with 3
// asks for scripts for Python 3.
struct FlavourCase {
  std::vector<const char*> words;  // after the program name
  ScriptFlavour flavour;
};

class ParseFlavourTest : public ::testing::TestWithParam<FlavourCase> {};

TEST_P(ParseFlavourTest, ChoosesTheScriptFlavour) {
  // These words already complete the line, so the status is 0 even for a row that adds nothing or
  // only a bare -p.
  std::vector<const char*> argv = {"zemc", "-s", "a", "-d", "b"};
  argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
  CompileOptions options;
  ASSERT_EQ(ParseCommandLine(&options, static_cast<int32_t>(argv.size()),
                             argv.data()),
            0u);
  EXPECT_EQ(options.scriptFlavour, GetParam().flavour);
}

// The first character decides: "3.11" and "3x" give Python 3, "13" does not. Of two -p the later
// wins. In "-p -m2" the dash word is not taken as the argument, so the flavour keeps its initial
// Python 2.
const FlavourCase kFlavourCases[] = {
    {{}, ScriptFlavour::kPython2},
    {{"-p3"}, ScriptFlavour::kPython3},
    {{"-P", "3"}, ScriptFlavour::kPython3},
    {{"-p3.11"}, ScriptFlavour::kPython3},
    {{"-p", "3x"}, ScriptFlavour::kPython3},
    {{"-p2"}, ScriptFlavour::kPython2},
    {{"-p", "2.7"}, ScriptFlavour::kPython2},
    {{"-p", "13"}, ScriptFlavour::kPython2},
    {{"-p3", "-p2"}, ScriptFlavour::kPython2},
    {{"-p2", "-P3"}, ScriptFlavour::kPython3},
    // Without its argument the letter is skipped.
    {{"-p"}, ScriptFlavour::kPython2},
    {{"-p", "-m2"}, ScriptFlavour::kPython2},
};

INSTANTIATE_TEST_SUITE_P(Driver, ParseFlavourTest,
                         ::testing::ValuesIn(kFlavourCases));

// Five words get the call past the argc == 1 test, which would print the usage even for a null
// record.
TEST(ParseCommandLine, NullRecordIsRefusedWithoutUsage) {
  const char* argv[] = {"zemc", "-s", "a", "-d", "b"};
  // The capture has to begin before the call and lasts until GetCapturedStdout fetches the text.
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseCommandLine(nullptr, 5, argv), kNoOptionsRecord);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ParseCommandLine, PathIsCutTo299Bytes) {
  // A named string, because argv only points at its bytes and they must last through the parse.
  std::string longPath(400, 'q');
  const char* argv[] = {"zemc", "-s", longPath.c_str(), "-d", "b"};
  CompileOptions options;
  ASSERT_EQ(ParseCommandLine(&options, 5, argv), 0u);
  EXPECT_EQ(std::string(options.sourcePath), longPath.substr(0, 299));
}

// With a null scanner NextOption returns before it touches the argument, so a caller may still
// hold the old pointer after this -1.
TEST(NextOption, UnusableScannerEndsScan) {
  const char* argument = "stale";
  EXPECT_EQ(NextOption(nullptr, kOptionString, &argument), -1);
  InitOptionScanner(nullptr, 1, nullptr);  // must not crash
}

// One scan through an attached argument, a separate one, an unknown option and the end of the
// words. The nextIndex checks show exactly which words were consumed.
TEST(NextOption, WalksWordsAndStoresArguments) {
  const char* argv[] = {"zemc", "-sa.xml", "-d", "b.py", "-q", "-m", "x"};
  OptionScanner scanner;
  InitOptionScanner(&scanner, 7, argv);
  // Starts non-null, so that a call which failed to store an argument would be noticed.
  const char* argument = "stale";
  EXPECT_EQ(NextOption(&scanner, kOptionString, &argument), 's');
  EXPECT_STREQ(argument, "a.xml");
  EXPECT_EQ(NextOption(&scanner, kOptionString, &argument), 'd');
  EXPECT_STREQ(scanner.argument, "b.py");
  // -q is not listed and the next word is an option: only -q is skipped.
  EXPECT_EQ(NextOption(&scanner, kOptionString, &argument), '?');
  // Each call clears the argument first, so "b.py" from the call before does not linger.
  EXPECT_EQ(argument, nullptr);
  // Words 1 to 4 are consumed, the last of them -q; word 5 is the -m that the next call reads.
  EXPECT_EQ(scanner.nextIndex, 5);
  EXPECT_EQ(NextOption(&scanner, kOptionString, &argument), 'm');
  EXPECT_STREQ(argument, "x");
  EXPECT_EQ(NextOption(&scanner, kOptionString, &argument), -1);
  // Equal to argc: the scan ran out of words, and the call that returned -1 did not move the
  // index.
  EXPECT_EQ(scanner.nextIndex, 7);
}

}  // namespace
}  // namespace zemc
