/*
 * Runs the script writer on small models built in memory and checks the resulting file text,
 * return value and printed messages. Some tests cut out or compare parts of a successful script,
 * covering import order and virtual mode. Others make writing fail, through a bad destination, a
 * missing segment list or a fault planned at a numbered write, and check which messages appear and
 * what stays in the file. Each run gets its own bench and model, so no diagnostics carry over from
 * one run to the next.
 */
#include <sys/stat.h>

#include <string>

#include "harness/model_builder.h"

namespace zemc {
namespace {

using zemc_test::WriterBench;
using zemc_test::ModelBuilder;
using zemc_test::NormaliseTimestamps;
using zemc_test::TempDir;
using zemc_test::WriteToFile;
using zemc_test::WrittenScript;

constexpr char kImportHeadEnd[] =
    "from ZEMLogger import LoggerTrace as ZEMLoggerTrace;\n\n";
constexpr char kGlobalBanner[] = "\n\n\n'''\n自动产生几个关键的全局对象:\n'''\n";

// What stands between the fixed import head and the globals banner.
std::string ImportLines(const std::string& script) {
  size_t begin = script.find(kImportHeadEnd);
  size_t end = script.find(kGlobalBanner);
  if (begin == std::string::npos || end == std::string::npos) return "<none>";
  begin += std::string(kImportHeadEnd).size();
  return script.substr(begin, end - begin);
}

// A trade with one referencing step, final, that compiles completely.
Trade* AddSimpleTrade(ModelBuilder& model, Segment* segment, const char* name,
                      const char* module, const char* method) {
  Trade* trade = model.AddTrade(segment, name, "simple trade");
  model.AddRefStep(trade, 1, "call", 0, 0, module, method);
  return trade;
}

// Insertion order is the reverse of the expected output at two levels: NEW is added after OLD but
// its trade comes first, and compMod is added after plainMod but precedes it. Within trade TB both
// node imports still come before the step import from modB. The flag given to AddImport selects
// the form: 0 yields plainFn as it stands, 1 yields COMP_compFn_ENTRY.
TEST(WriteScriptTest, ImportsComeTradeByTradeNewestFirstNodeThenStep) {
  TempDir dir;
  WriterBench bench;
  ModelBuilder model(bench);
  Project* project = model.NewProject();
  Segment* older = model.AddSegment(project, "OLD", "older segment");
  AddSimpleTrade(model, older, "TA", "modA", "stepA");
  Segment* newer = model.AddSegment(project, "NEW", "newer segment");
  Trade* tb = AddSimpleTrade(model, newer, "TB", "modB", "stepB");
  model.AddImport(&tb->NodeImports, 0, "plainMod", "plainFn");
  model.AddImport(&tb->NodeImports, 1, "compMod", "compFn");

  WrittenScript out = WriteToFile(bench, dir.File("imports.py"));
  ASSERT_EQ(out.result, 1) << out.messages;
  EXPECT_EQ(out.messages, "");
  EXPECT_EQ(ImportLines(out.text),
            "from compMod import COMP_compFn_ENTRY as compMod_compFn;\n"
            "from plainMod import plainFn as plainMod_plainFn;\n"
            "from modB import COMP_stepB_ENTRY as modB_stepB;\n"
            "from modA import COMP_stepA_ENTRY as modA_stepA;\n");
}

// A trade without steps or node imports adds no line, so the two markers stand directly next to
// each other.
TEST(WriteScriptTest, WithoutImportsTheGlobalsFollowTheImportHead) {
  TempDir dir;
  WriterBench bench;
  ModelBuilder model(bench);
  Project* project = model.NewProject();
  Segment* segment = model.AddSegment(project, "S", "segment");
  model.AddTrade(segment, "EMPTY", "no steps");

  WrittenScript out = WriteToFile(bench, dir.File("none.py"));
  ASSERT_EQ(out.result, 1) << out.messages;
  EXPECT_EQ(ImportLines(out.text), "");
}

// Both modes write the same model, each with a fresh bench. Timestamps are normalised first,
// because the two runs may fall at different times.
TEST(WriteScriptTest, VirtualModeChangesOnlyTheHeadsDashedLine) {
  TempDir dir;
  std::string scripts[2];
  for (uint32_t mode = 0; mode < 2; ++mode) {
    WriterBench bench;
    ModelBuilder model(bench);
    Project* project = model.NewProject();
    Segment* segment = model.AddSegment(project, "S", "segment");
    AddSimpleTrade(model, segment, "T1", "mod", "fn");
    WrittenScript out =
        WriteToFile(bench, dir.File("mode" + std::to_string(mode)), mode != 0);
    ASSERT_EQ(out.result, 1) << out.messages;
    scripts[mode] = NormaliseTimestamps(out.text);
  }
  const std::string plain = "# -*- coding: gbk -*-\n'''\n" +
                            std::string(64, '-') + "\n内部名称：PRJ\n";
  const std::string debug =
      "# -*- coding: gbk -*-\n'''\n"
      "--------------------- 这是 DEBUG 编译模式 ----------------------\n"
      "内部名称：PRJ\n";
  ASSERT_EQ(scripts[0].compare(0, plain.size(), plain), 0) << scripts[0];
  ASSERT_EQ(scripts[1].compare(0, debug.size(), debug), 0) << scripts[1];
  // The two heads differ in byte length, so each script is cut by its own prefix before the
  // remainders are compared.
  EXPECT_EQ(scripts[0].substr(plain.size()), scripts[1].substr(debug.size()));
}

// The pipeline reports a destination that cannot be written with its
// chain; the writer itself prints nothing.
TEST(WriteScriptTest, UnwritableDestinationFailsWithoutAMessage) {
  TempDir dir;
  const std::string missing = dir.File("no/such/dir/out.py");
  // The two destinations fail at different moments: the missing directory prevents the file from
  // being opened, while /dev/full opens normally and refuses the data written to it.
  for (const std::string& destination : {missing, std::string("/dev/full")}) {
    SCOPED_TRACE(destination);
    WriterBench bench;
    ModelBuilder model(bench);
    Project* project = model.NewProject();
    AddSimpleTrade(model, model.AddSegment(project, "S", "s"), "T", "m", "f");
    EXPECT_EQ(WriteToFile(bench, destination).result, 0);
    EXPECT_EQ(bench.Messages(), "");
  }
  // The failed run must not have created the missing directories or the file.
  struct stat info;
  EXPECT_NE(stat(missing.c_str(), &info), 0);
}

// The import stage accepts a null segment list, so the run gets as far as the built-ins and only
// message 2249 appears. The absence of "def " shows that no function was written before the
// failure.
TEST(WriteScriptTest, ProjectWithoutSegmentListFailsAtTheBuiltins) {
  TempDir dir;
  WriterBench bench;
  ModelBuilder model(bench);
  Project* project = model.NewProject();
  project->Segments = nullptr;
  WrittenScript out = WriteToFile(bench, dir.File("nosegments.py"));
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.messages, "ERROR: CODE=2249 DESP=ERROR: Write Builtin failed\n");
  EXPECT_EQ(out.text.find("def "), std::string::npos);
}

// One model whose writes are counted: head 1, import head 2, node import 3,
// step import 4, globals 5-6, built-ins 7-36 (two writes each), segment
// banner 37, inline banner 38, inline comment and body 39-40, step comment,
// head, call, exit, exception block 41-45, entry comment, head, loop and
// tail 46-49.
struct ChainCase {
  // Counts writes from 1; 0 plans no fault, which is how the complete reference script is made.
  uint32_t failWriteAt;
  // Expected output, innermost level first; an empty string means the run must succeed.
  const char* messages;
};

constexpr char kSegmentLine[] =
    "ERROR: CODE=3559 DESP=(Project:the project).(Segment:S1) build failed\n"
    "ERROR: CODE=2255 DESP=ERROR: Write Segments failed\n";
// A failure inside a step passes through the step and the trade before reaching the segment, hence
// two more lines than kSegmentLine. Writes 41 to 45 belong to the step; from 46 on, the trade's
// entry is being written and the short chain applies again.
constexpr char kStepLines[] =
    "ERROR: CODE=3836 DESP=Build Step[1] failed\n"
    "ERROR: CODE=3713 DESP=Build Trade(T1:first trade) steps failed\n"
    "ERROR: CODE=3559 DESP=(Project:the project).(Segment:S1) build failed\n"
    "ERROR: CODE=2255 DESP=ERROR: Write Segments failed\n";

// The rows mostly probe the first and last write of a group, such as 7 and 36 for the built-ins.
// Row 50 lies one past the last write, 49, so its fault never triggers and the run succeeds; it
// would fail if the script gained a write.
const ChainCase kChains[] = {
    {1,
     "ERROR: CODE=2379 DESP=WriteHeadAndComment(...) Error\n"
     "ERROR: CODE=2231 DESP=ERROR: Write Head And Comment failed\n"},
    {2,
     "ERROR: CODE=2395 DESP=WriteHeadAndComment(...) Error\n"
     "ERROR: CODE=2231 DESP=ERROR: Write Head And Comment failed\n"},
    {3,
     "ERROR: CODE=2429 DESP=WriteImport(...) Error\n"
     "ERROR: CODE=2237 DESP=ERROR: Write All Imports failed\n"},
    {4,
     "ERROR: CODE=2441 DESP=WriteImport(...) Error\n"
     "ERROR: CODE=2237 DESP=ERROR: Write All Imports failed\n"},
    {5,
     "ERROR: CODE=2483 DESP=WriteGlobalVar(...) Error\n"
     "ERROR: CODE=2243 DESP=ERROR: Write Global Var failed\n"},
    {6,
     "ERROR: CODE=2496 DESP=WriteGlobalVar(...) Error\n"
     "ERROR: CODE=2243 DESP=ERROR: Write Global Var failed\n"},
    {7,
     "ERROR: CODE=2516 DESP=Write_Builtin_Object2Str(...) Error\n"
     "ERROR: CODE=2249 DESP=ERROR: Write Builtin failed\n"},
    {36,
     "ERROR: CODE=2601 DESP=Write_Inline_SwitchToAsyncMode(...) Error\n"
     "ERROR: CODE=2249 DESP=ERROR: Write Builtin failed\n"},
    {37, kSegmentLine},
    {38, kSegmentLine},
    {40, kSegmentLine},
    {41, kStepLines},
    {43, kStepLines},
    {45, kStepLines},
    {46, kSegmentLine},
    {49, kSegmentLine},
    {50, ""},
};

// The write numbers in kChains depend on exactly this model. The helper function accounts for
// writes 38 to 40, the node import for 3 and the step import for 4, so adding or removing an
// element shifts the later numbers and the table must follow.
WrittenScript WriteChainModel(const TempDir& dir, uint32_t failWriteAt) {
  FaultPlan faults;
  faults.failWriteAt = failWriteAt;
  WriterBench bench(CompilerKind::kProject, faults);
  ModelBuilder model(bench);
  Project* project = model.NewProject("PRJ", "the project");
  Segment* segment = model.AddSegment(project, "S1", "segment");
  model.AddFunction(segment, "helper", "a helper",
                    "def INLINE_helper(__REQ__,__RSP__):\n    return True");
  Trade* trade = model.AddTrade(segment, "T1", "first trade");
  model.AddRefStep(trade, 1, "call", 0, 0, "mod", "fn");
  model.AddImport(&trade->NodeImports, 0, "nodeMod", "nodeFn");
  return WriteToFile(bench,
                     dir.File("chain" + std::to_string(failWriteAt) + ".py"));
}

TEST(WriteScriptTest, AFailedWritePrintsTheChainOfItsEnclosingLevels) {
  TempDir dir;
  WrittenScript whole = WriteChainModel(dir, 0);
  ASSERT_EQ(whole.result, 1) << whole.messages;
  const std::string complete = NormaliseTimestamps(whole.text);
  for (const ChainCase& c : kChains) {
    SCOPED_TRACE(testing::Message() << "write " << c.failWriteAt);
    WrittenScript out = WriteChainModel(dir, c.failWriteAt);
    EXPECT_EQ(out.messages, c.messages);
    bool fails = c.messages[0] != '\0';
    EXPECT_EQ(out.result, fails ? 0 : 1);
    // What was written before the failing write stays in the file.
    std::string text = NormaliseTimestamps(out.text);
    // A failed run must leave strictly less text than the complete script, and a successful one
    // must not.
    EXPECT_EQ(text.size() < complete.size(), fails);
    // Only a fault at write 1 leaves the file empty; with a fault at 2 the head is already there.
    EXPECT_EQ(text.empty(), c.failWriteAt == 1);
    // Whatever was written must be an exact prefix of the complete script, so nothing may be
    // written after the failing write.
    EXPECT_EQ(complete.compare(0, text.size(), text), 0);
  }
}

}  // namespace
}  // namespace zemc
