/*
 * Runs the built-in writers against a script file in a temporary directory and checks what lands
 * in the file, in the names record and in the diagnostics. Most tests go through RunBuiltins,
 * which calls WriteBuiltins on a fresh script and reads it back; two drive a WriterBench
 * themselves, for calls RunBuiltins cannot make. The order tables serve the plain runs and the
 * failure runs, where the expected script is a prefix of the order. Faults are planted by counting
 * writes or allocations, so their positions rest on a built-in taking two writes and one
 * allocation.
 */
#include <sys/time.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "harness/model_builder.h"
#include "script/builtins.h"
#include "script/script_frame.h"

namespace zemc {
namespace {

using zemc_test::WriterBench;
using zemc_test::GbkToUtf8;
using zemc_test::ReadFileBytes;
using zemc_test::TempDir;

// Writes one frame's built-ins into a fresh script and reads it back.
struct BuiltinRun {
  // What WriteBuiltins returned; stays 0 when the script could not be opened.
  int result = 0;
  std::string script;  // UTF-8
  std::string messages;
  // Copies of the record's fields, taken while the pool still holds them;
  // "<null>" for an empty field.
  std::vector<std::string> fields;
};

// The names records hold nothing but their char* fields.
template <class Names>
std::vector<std::string> FieldTexts(const Names& names) {
  // The record is walked as an array of pointers, so its size must be a whole number of them.
  // Fifteen pointers give fifteen texts, in the order the fields are declared.
  static_assert(sizeof(Names) % sizeof(char*) == 0, "only char* fields");
  std::vector<std::string> texts;
  const char* const* field = reinterpret_cast<const char* const*>(&names);
  for (size_t i = 0; i < sizeof(Names) / sizeof(char*); ++i) {
    // A std::string cannot be built from null, so an empty field gets a marker text.
    texts.push_back(field[i] != nullptr ? field[i] : "<null>");
  }
  return texts;
}


// `kind` decides which built-ins the script gets and the codes of the
// failure lines.
BuiltinRun RunBuiltins(CompilerKind kind, FaultPlan faults,
                       BuiltinNames* names, uint32_t failAllocationAt = 0) {
  TempDir dir;
  WriterBench bench(kind, faults);
  BuiltinRun run;
  std::string path = dir.File("out.py");
  if (!bench.Open(path)) {
    ADD_FAILURE() << "cannot open " << path;
    return run;
  }
  bench.pool.FailAllocationAt(failAllocationAt);
  WriterContext ctx = bench.Context();
  run.result = WriteBuiltins(ctx, names);
  bench.Close();
  // The script is GBK on disk; as UTF-8 it can be matched against the Chinese text in this file's
  // patterns.
  run.script = GbkToUtf8(ReadFileBytes(path));
  run.messages = bench.Messages();
  // The bench goes away on return and the pooled names with it, so callers compare these copies
  // and not the pointers left in the record.
  run.fields = FieldTexts(*names);
  return run;
}

// Lists the functions defined at the left margin, in script order. The multiline flag lets the
// pattern start at any line, and an indented def does not match.
std::vector<std::string> DefinedFunctions(const std::string& script) {
  std::vector<std::string> names;
  std::regex def("^def (\\w+)\\(", std::regex::multiline);
  for (std::sregex_iterator it(script.begin(), script.end(), def), end;
       it != end; ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

// The order in which a project script defines its functions, which is not that of the enumeration
// or the record: TradeInitialize is fourth there and eighth here.
const std::vector<std::string> kProjectOrder = {
    "ZEMC_Builtin_Object2Str",           "ZEMC_Builtin_LoggerTraceVar",
    "ZEMC_Builtin_SetGlobalError",       "ZEMC_Builtin_CheckRequest",
    "ZEMC_Builtin_CheckResponse",        "ZEMC_Builtin_GetDefaultExceptNode",
    "ZEMC_Builtin_SetDefaultExceptNode", "ZEMC_Builtin_TradeInitialize",
    "ZEMC_Builtin_BoolFrame",            "ZEMC_Builtin_DefaultErrorHolder",
    "ZEMC_Builtin_SwitchCaseFrame",      "ZEMC_Builtin_SetValueToContext",
    "ZEMC_Builtin_SetErrorToGlobal",     "ZEMC_Builtin_GetGlobalErrorToDict",
    "ZEMC_Builtin_SwitchToAsyncMode",
};

// The project order with CheckRequest, CheckResponse and TradeInitialize taken out, 15 - 3 = 12
// names. GetDefaultExceptNode thus moves up from sixth to fourth.
const std::vector<std::string> kPackageOrder = {
    "ZEMC_Builtin_Object2Str",           "ZEMC_Builtin_LoggerTraceVar",
    "ZEMC_Builtin_SetGlobalError",       "ZEMC_Builtin_GetDefaultExceptNode",
    "ZEMC_Builtin_SetDefaultExceptNode", "ZEMC_Builtin_BoolFrame",
    "ZEMC_Builtin_DefaultErrorHolder",   "ZEMC_Builtin_SwitchCaseFrame",
    "ZEMC_Builtin_SetValueToContext",    "ZEMC_Builtin_SetErrorToGlobal",
    "ZEMC_Builtin_GetGlobalErrorToDict", "ZEMC_Builtin_SwitchToAsyncMode",
};

// Two orders are checked, the functions in the script and the names in the record, so a name
// stored in the wrong field shows up even when the script is right.
TEST(WriteBuiltinsTest, ProjectDefinesFifteenInOrderAndFillsEveryName) {
  BuiltinNames names = {};
  BuiltinRun run = RunBuiltins(CompilerKind::kProject, {}, &names);
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(run.messages, "");
  EXPECT_EQ(DefinedFunctions(run.script), kProjectOrder);

  // In the record's own field order.
  const std::vector<std::string> expected = {
      "ZEMC_Builtin_Object2Str",           "ZEMC_Builtin_LoggerTraceVar",
      "ZEMC_Builtin_SetGlobalError",       "ZEMC_Builtin_TradeInitialize",
      "ZEMC_Builtin_CheckRequest",         "ZEMC_Builtin_CheckResponse",
      "ZEMC_Builtin_SetDefaultExceptNode", "ZEMC_Builtin_GetDefaultExceptNode",
      "ZEMC_Builtin_DefaultErrorHolder",   "ZEMC_Builtin_BoolFrame",
      "ZEMC_Builtin_SwitchCaseFrame",      "ZEMC_Builtin_SetValueToContext",
      "ZEMC_Builtin_GetGlobalErrorToDict", "ZEMC_Builtin_SetErrorToGlobal",
      "ZEMC_Builtin_SwitchToAsyncMode",
  };
  EXPECT_EQ(run.fields, expected);
}

TEST(WriteBuiltinsTest, PackageDefinesTwelveWithoutTheTradeOnes) {
  // The zeroing matters here: skipped built-ins do not touch their fields, which keep the null
  // they start with.
  BuiltinNames names = {};
  BuiltinRun run = RunBuiltins(CompilerKind::kPackage, {}, &names);
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(run.messages, "");
  EXPECT_EQ(DefinedFunctions(run.script), kPackageOrder);
  // The fields of the trades' own built-ins stay empty.
  const std::vector<std::string> expected = {
      "ZEMC_Builtin_Object2Str",           "ZEMC_Builtin_LoggerTraceVar",
      "ZEMC_Builtin_SetGlobalError",       "<null>",
      "<null>",                            "<null>",
      "ZEMC_Builtin_SetDefaultExceptNode", "ZEMC_Builtin_GetDefaultExceptNode",
      "ZEMC_Builtin_DefaultErrorHolder",   "ZEMC_Builtin_BoolFrame",
      "ZEMC_Builtin_SwitchCaseFrame",      "ZEMC_Builtin_SetValueToContext",
      "ZEMC_Builtin_GetGlobalErrorToDict", "ZEMC_Builtin_SetErrorToGlobal",
      "ZEMC_Builtin_SwitchToAsyncMode",
  };
  EXPECT_EQ(run.fields, expected);
}

// Each built-in takes two writes (comment, function); failing either one
// reports that built-in with the frame's code and writes nothing after it.
struct FailureCase {
  uint32_t position;  // 1-based place in the frame's order
  // The complete expected output, so an extra line fails the comparison as well.
  const char* message;
};

// The rows follow kProjectOrder. Row 13 shows the writer's name, Write_Inline_SetGlobalError, for
// the function ZEMC_Builtin_SetErrorToGlobal.
const FailureCase kProjectFailures[] = {
    {1, "ERROR: CODE=2516 DESP=Write_Builtin_Object2Str(...) Error\n"},
    {2, "ERROR: CODE=2522 DESP=Write_Builtin_LoggerTraceVar(...) Error\n"},
    {3, "ERROR: CODE=2528 DESP=Write_Builtin_SetGlobalError(...) Error\n"},
    {4, "ERROR: CODE=2534 DESP=Write_Builtin_CheckRequest(...) Error\n"},
    {5, "ERROR: CODE=2540 DESP=Write_Builtin_CheckResponse(...) Error\n"},
    {6,
     "ERROR: CODE=2546 DESP=Write_Builtin_GetDefaultExceptNode(...) Error\n"},
    {7,
     "ERROR: CODE=2552 DESP=Write_Builtin_SetDefaultExceptNode(...) Error\n"},
    {8, "ERROR: CODE=2558 DESP=Write_Builtin_TradeInitialize(...) Error\n"},
    {9, "ERROR: CODE=2565 DESP=Write_Inline_BoolFrame(...) Error\n"},
    {10, "ERROR: CODE=2571 DESP=Write_Inline_DefaultErrorHolder(...) Error\n"},
    {11, "ERROR: CODE=2577 DESP=Write_Inline_SwitchCaseFrame(...) Error\n"},
    {12, "ERROR: CODE=2583 DESP=Write_Inline_SetValueToContext(...) Error\n"},
    {13, "ERROR: CODE=2589 DESP=Write_Inline_SetGlobalError(...) Error\n"},
    {14,
     "ERROR: CODE=2595 DESP=Write_Inline_GetGlobalErrorToDict(...) Error\n"},
    {15, "ERROR: CODE=2601 DESP=Write_Inline_SwitchToAsyncMode(...) Error\n"},
};

// The package frame has codes of its own, and positions count in kPackageOrder: BoolFrame is 6
// here and 9 in the project table.
const FailureCase kPackageFailures[] = {
    {1, "ERROR: CODE=1971 DESP=Write_Builtin_Object2Str(...) Error\n"},
    {2, "ERROR: CODE=1977 DESP=Write_Builtin_LoggerTraceVar(...) Error\n"},
    {3, "ERROR: CODE=1983 DESP=Write_Builtin_SetGlobalError(...) Error\n"},
    {4,
     "ERROR: CODE=1989 DESP=Write_Builtin_GetDefaultExceptNode(...) Error\n"},
    {5,
     "ERROR: CODE=1995 DESP=Write_Builtin_SetDefaultExceptNode(...) Error\n"},
    {6, "ERROR: CODE=2001 DESP=Write_Inline_BoolFrame(...) Error\n"},
    {7, "ERROR: CODE=2007 DESP=Write_Inline_DefaultErrorHolder(...) Error\n"},
    {8, "ERROR: CODE=2013 DESP=Write_Inline_SwitchCaseFrame(...) Error\n"},
    {9, "ERROR: CODE=2019 DESP=Write_Inline_SetValueToContext(...) Error\n"},
    {10, "ERROR: CODE=2025 DESP=Write_Inline_SetGlobalError(...) Error\n"},
    {11,
     "ERROR: CODE=2031 DESP=Write_Inline_GetGlobalErrorToDict(...) Error\n"},
    {12, "ERROR: CODE=2037 DESP=Write_Inline_SwitchToAsyncMode(...) Error\n"},
};

// Makes a fresh run for each of the two writes of each row: 30 runs for a project, 24 for a
// package.
void CheckWriteFailures(CompilerKind kind, const FailureCase* cases,
                        size_t count, const std::vector<std::string>& order) {
  for (size_t i = 0; i < count; ++i) {
    const FailureCase& c = cases[i];
    for (uint32_t which = 0; which < 2; ++which) {  // comment, function
      SCOPED_TRACE(testing::Message() << "built-in " << c.position
                                      << (which ? " function" : " comment"));
      BuiltinNames names = {};
      FaultPlan faults;
      // Built-in p owns writes 2p - 1 and 2p. For p = 4, write 7 is its comment and write 8 its
      // function.
      faults.failWriteAt = 2 * c.position - 1 + which;
      BuiltinRun run = RunBuiltins(kind, faults, &names);
      EXPECT_EQ(run.result, 0);
      EXPECT_EQ(run.messages, c.message);
      // The built-ins ahead of the failed one: three names for position 4, none for position 1.
      // The failed one has no def line in either run, even when its comment got through.
      std::vector<std::string> before(order.begin(),
                                      order.begin() + c.position - 1);
      EXPECT_EQ(DefinedFunctions(run.script), before);
    }
  }
}

TEST(WriteBuiltinsTest, AFailedWriteNamesTheProjectWriterAndCode) {
  CheckWriteFailures(CompilerKind::kProject, kProjectFailures,
                     std::size(kProjectFailures), kProjectOrder);
}

TEST(WriteBuiltinsTest, AFailedWriteNamesThePackageWriterAndCode) {
  CheckWriteFailures(CompilerKind::kPackage, kPackageFailures,
                     std::size(kPackageFailures), kPackageOrder);
}

// The name is pooled before anything is written: without memory the
// built-in leaves no trace in the script and its field stays empty.
TEST(WriteBuiltinsTest, ExhaustedPoolWritesNothingForThatBuiltin) {
  BuiltinNames names = {};
  // A built-in pools one name, so the fourth allocation belongs to CheckRequest, fourth in the
  // project order.
  BuiltinRun run =
      RunBuiltins(CompilerKind::kProject, {}, &names, /*alloc=*/4);
  EXPECT_EQ(run.result, 0);
  // The lines come from two levels: WriteBuiltin reports the refused memory, then WriteBuiltins
  // names the built-in that failed.
  EXPECT_EQ(run.messages,
            "ERROR: CODE=906 DESP=Allocate Memory failure!\n"
            "ERROR: CODE=2534 DESP=Write_Builtin_CheckRequest(...) Error\n");
  EXPECT_EQ(DefinedFunctions(run.script),
            std::vector<std::string>(kProjectOrder.begin(),
                                     kProjectOrder.begin() + 3));
  // A failed function write would also leave the def out. The comment carries the name too, so its
  // absence shows that no comment was written either.
  EXPECT_EQ(run.script.find("CheckRequest"), std::string::npos);
  // The index is the field's place in the record; in kProjectOrder the same built-in has index 3.
  EXPECT_EQ(run.fields[4], "<null>");  // CheckRequest
  EXPECT_EQ(run.fields[2], "ZEMC_Builtin_SetGlobalError");
}

TEST(WriteBuiltinsTest, NoRecordWritesNothing) {
  WriterBench bench;
  TempDir dir;
  std::string path = dir.File("out.py");
  ASSERT_TRUE(bench.Open(path));
  WriterContext ctx = bench.Context();
  // RunBuiltins cannot make this call, since it reads the record afterwards. Null ends the call
  // before the first built-in and prints nothing.
  EXPECT_EQ(WriteBuiltins(ctx, nullptr), 0);
  bench.Close();
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(bench.Messages(), "");
}

// A writer whose function calls another built-in cannot complete its text
// without that name.
TEST(WriteBuiltinsTest, CallerWithoutTheCalledNameWritesNothing) {
  TempDir dir;
  WriterBench bench;
  std::string path = dir.File("out.py");
  ASSERT_TRUE(bench.Open(path));
  WriterContext ctx = bench.Context();
  char* name = nullptr;
  for (Builtin caller : {Builtin::kLoggerTraceVar, Builtin::kCheckRequest,
                         Builtin::kSetErrorToGlobal}) {
    // The call returns before it pools a name or writes, so one script and one name can serve the
    // three callers.
    EXPECT_EQ(WriteBuiltin(ctx, caller, &name, nullptr), 0);
  }
  bench.Close();
  EXPECT_EQ(ReadFileBytes(path), "");
}

// Lays a clock reading out like the script's stamps. The fields run from year to millisecond,
// zero-padded to fixed widths, so comparing two stamps as strings compares their times.
std::string LocalStamp(const timeval& tv) {
  std::tm local = {};
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  char text[96];
  // Ten characters of date, a blank, eight of time and four for the point and milliseconds make
  // 23. The division cuts and does not round, so 999999 microseconds give 999 and stay within
  // three digits.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(tv.tv_usec / 1000));
  return text;
}

// Every comment shows the local time at which it was written, in the fixed
// 23-character form.
TEST(WriteBuiltinsTest, EveryCommentCarriesAFreshTimestamp) {
  // Seconds and milliseconds are read from the clock one after the other,
  // so a stamp may straddle a second boundary: allow one second each way.
  timeval before = {};
  gettimeofday(&before, nullptr);
  before.tv_sec -= 1;
  BuiltinNames names = {};
  BuiltinRun run = RunBuiltins(CompilerKind::kProject, {}, &names);
  timeval after = {};
  gettimeofday(&after, nullptr);
  after.tv_sec += 1;
  ASSERT_EQ(run.result, 1);

  std::regex stampLine("时间戳：(.*)\n");
  std::regex form(zemc_test::kStampPattern);
  size_t count = 0;
  for (std::sregex_iterator it(run.script.begin(), run.script.end(),
                               stampLine),
       end;
       it != end; ++it, ++count) {
    std::string stamp = (*it)[1];
    // String order matches time order only between stamps of equal width, so a wrong length stops
    // the test before the comparisons.
    ASSERT_EQ(stamp.size(), 23u) << stamp;
    EXPECT_TRUE(std::regex_match(stamp, form)) << stamp;
    EXPECT_LE(LocalStamp(before), stamp);
    EXPECT_GE(LocalStamp(after), stamp);
  }
  // The loop passes when nothing matches, so the count is what proves that fifteen stamps were
  // checked.
  EXPECT_EQ(count, 15u);
}

}  // namespace
}  // namespace zemc
