/*
 * Checks the Python text and the diagnostics that the trade writers produce. A test builds a small
 * model, runs one writer on a script file in a temporary directory, reads the file back and
 * compares it with expected text. The fixture holds the bench, model, project and built-in names
 * that its helpers share, and Write does the opening, closing and conversion around the writer
 * call. Tests that loop over cases build a bench and model per case, so that each case is compared
 * with its own messages. Many comparisons are exact, so a change to a template's spacing or to the
 * order of messages shows up here.
 */
#include <string>

#include "harness/model_builder.h"
#include "trade/trade_writer.h"

namespace zemc {
namespace {

using zemc_test::WriterBench;
using zemc_test::GbkToUtf8;
using zemc_test::ModelBuilder;
using zemc_test::NormaliseTimestamps;
using zemc_test::ReadFileBytes;
using zemc_test::TempDir;

// Writes one piece of the body into a fresh script, with built-in names are set as the built-in writers leave them.
class TradeWriterTest : public ::testing::Test {
 protected:
  // model_ is built from bench_, which is declared before it and therefore constructed first. The
  // built-in names not set here stay as `names_ = {}` left them, so a test of a writer that uses
  // another one has to set it.
  TradeWriterTest() : model_(bench_) {
    project_ = model_.NewProject("PRJ", "the project");
    names_.SetGlobalError = model_.Text("ZEMC_Builtin_SetGlobalError");
    names_.TradeInitialize = model_.Text("ZEMC_Builtin_TradeInitialize");
    names_.CheckRequest = model_.Text("ZEMC_Builtin_CheckRequest");
    names_.CheckResponse = model_.Text("ZEMC_Builtin_CheckResponse");
    names_.SetDefaultExceptNode =
        model_.Text("ZEMC_Builtin_SetDefaultExceptNode");
    names_.GetDefaultExceptNode =
        model_.Text("ZEMC_Builtin_GetDefaultExceptNode");
    names_.LoggerTraceVar = model_.Text("ZEMC_Builtin_LoggerTraceVar");
  }

  // The script as UTF-8 with timestamps normalised; `result` is what the
  // writer returned.
  template <class Writer>
  std::string Write(Writer writer, int* result) {
    // Every call uses the same file name, so a test that writes twice must take the first text
    // before writing again.
    std::string path = dir_.File("body.py");
    if (!bench_.Open(path)) {
      // ADD_FAILURE is used because the ASSERT macros can't be used in a function that returns a
      // value. `*result` is left untouched on this path, which is why the tests start it at 0.
      ADD_FAILURE() << "cannot open " << path;
      return "";
    }
    WriterContext ctx = bench_.Context();
    *result = writer(ctx);
    // Closed before the file is read, so that the text read back is complete.
    bench_.Close();
    // The script is in GBK while the expected texts are compared as UTF-8, and the timestamps
    // change from run to run, so both are evened out before any comparison.
    return NormaliseTimestamps(GbkToUtf8(ReadFileBytes(path)));
  }

  std::string WriteOneTrade(const Trade* trade, int* result) {
    return Write(
        [&](WriterContext& c) { return WriteTrade(c, *trade, names_); },
        result);
  }

  std::string Messages() { return bench_.Messages(); }

  // Declared first and so destroyed last, after the bench that writes its scripts into this
  // directory.
  TempDir dir_;
  WriterBench bench_;
  ModelBuilder model_;
  Project* project_ = nullptr;
  BuiltinNames names_ = {};
};

// The text of one step function, from "def" to the end of its exception
// block.
std::string StepFunction(const std::string& script, const std::string& name) {
  // Including "def " and the opening bracket keeps the search from stopping at the METHOD line of
  // the comment or at a jump that returns the function.
  size_t begin = script.find("def " + name + "(");
  // A marker is returned because substr would throw on npos; the failed comparison then shows
  // which function is absent.
  if (begin == std::string::npos) return "<missing " + name + ">";
  const std::string last = "        return None;\n";
  // The search for the end starts at the except line, since a body may hold "return None;"
  // indented by twelve spaces, and that text contains the eight-space form looked for. Started at
  // the def, it would cut the function off inside its if and else. The exception block has to be
  // present for the end to be found.
  size_t end = script.find(last, script.find("    except Exception", begin));
  return script.substr(begin, end + last.size() - begin);
}

// Moves on by one character after a hit, so overlapping occurrences count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

// The example trade: step 1 runs its nodes, goes to step 2 on True and
// names no step on False.
const std::string kQ100Example =
    "\n"
    "'''\n"
    "这是由编译器自动产生(Q100交易)的步骤1函数\n"
    "METHOD: TQ100_STEP1_IMPL(__REQ__,__RSP__,__SND__,__RCV__)\n"
    "功  能：check account\n"
    "时间戳：2024-01-02 03:04:05.006\n"
    "'''\n"
    "def TQ100_STEP1_IMPL(__REQ__,__RSP__,__SND__,__RCV__):\n"
    "    try:\n"
    "        ZEMLoggerDebug(\"步骤 1 功能 check account\");\n"
    "\n"
    "        ZEMC_Builtin_SetDefaultExceptNode(None);\n"
    "\n"
    "        _Result_ = None;\n"
    "        _Method_ = TQ100_STEP1_NODE1;\n"
    "        while(type(_Method_) is FunctionType):\n"
    "            ZEMLoggerTrace((getattr(_Method_,\"__name__\")));" +
    std::string(20, ' ') +
    "\n"
    "            _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);\n"
    "            _Method_ = _Result_;\n"
    "\n"
    "        if(_Method_ is True):\n"
    "            return TQ100_STEP2_IMPL;\n"
    "        else:\n"
    "            return None;\n"
    "    except Exception,PyExcp:\n"
    "        ZEMC_Builtin_SetGlobalError(\"E\",\"ZEMC0E001\",str(PyExcp));\n"
    "        ZEMLoggerDebug(str(PyExcp));\n"
    "        return None;\n"
    "\n"
    "'''\n"
    "------------------------- 交易入口函数 -------------------------\n"
    "交易名称：Q100\n"
    "说    明：query balance\n"
    "创建日期：2024-01-01\n"
    "修改日期：2024-01-01\n"
    "----------------------------------------------------------------\n"
    "'''\n"
    "def MQ100_ENTRY(__REQ__,__RSP__):\n"
    "    ZEMLoggerDebug(\"开始交易 Q100:query balance\");\n"
    "\n"
    "    __SND__ = {};\n"
    "    __RCV__ = {};\n"
    "\n"
    "    ZEMC_Builtin_TradeInitialize(__REQ__,__RSP__);\n"
    "    _Result_ = ZEMC_Builtin_CheckRequest(__REQ__,__RSP__);\n"
    "    if(_Result_ != True):\n"
    "        return True;\n"
    "\n"
    "    _Result_ = None;\n"
    "    _Method_ = TQ100_STEP1_IMPL;\n"
    "    while(type(_Method_) is FunctionType):\n"
    "        ZEMLoggerTrace((\"调用业务流程步骤 \"+getattr(_Method_,\"__name__\")));\n"
    "        _Result_ = _Method_(__REQ__,__RSP__,__SND__,__RCV__);\n"
    "        _Method_ = _Result_;\n"
    "\n"
    "    __SND__.clear();\n"
    "    __RCV__.clear();\n"
    "    del __SND__;\n"
    "    del __RCV__;\n"
    "\n"
    "    ZEMC_Builtin_CheckResponse(__REQ__,__RSP__);\n"
    "    ZEMLoggerDebug(\"结束交易 Q100\");\n"
    "\n"
    "    return True;\n";

// Compares one node step and the entry function with the full example text, character by
// character.
TEST_F(TradeWriterTest, NodeStepAndEntryAsInTheQ100Example) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "Q100", "query balance",
                                 "2024-01-01", "2024-01-01");
  // True leads to step 2. False is 0, and the trade has no step 0, so the else branch returns
  // None.
  Step* check = model_.AddNodeStep(trade, 1, "check account", 2, 0);
  model_.AddNode(check, 1, 2, "start", 2);
  model_.AddNode(check, 2, 3, "done", 0);
  // Gives the True jump a target. Without step 2 in the trade, the if branch of step 1 would
  // return None as well.
  model_.AddRefStep(trade, 2, "finish", 0, 0, "acct", "Finish");

  int result = 0;
  std::string script = WriteOneTrade(trade, &result);
  ASSERT_EQ(result, 1) << Messages();
  EXPECT_EQ(Messages(), "");

  const std::string entryComment =
      "\n'''\n------------------------- 交易入口函数";
  // The example's fixed timestamp gets the same replacement text as the script's. The plain
  // creation and modification dates are left alone, so they are still compared.
  const std::string example = NormaliseTimestamps(kQ100Example);
  // The example leaves out step 2, whose function stands between the two parts in the real script,
  // so it is cut at the entry comment and each part is compared on its own.
  const std::string stepPart = example.substr(0, example.find(entryComment));
  const std::string entryPart = example.substr(example.find(entryComment));

  // The node functions come first; step 2 follows step 1.
  size_t step1 =
      script.find("\n'''\n这是由编译器自动产生(Q100交易)的步骤1函数");
  size_t step2 =
      script.find("\n'''\n这是由编译器自动产生(Q100交易)的步骤2函数");
  // Asserted because both positions feed substr below, where npos would throw or give a wrong
  // length.
  ASSERT_NE(step1, std::string::npos) << script;
  ASSERT_NE(step2, std::string::npos) << script;
  // A missing node function gives npos, which is larger than step1, so this comparison fails for
  // absence as well as for wrong order.
  EXPECT_LT(script.find("def TQ100_STEP1_NODE1("), step1);
  EXPECT_LT(script.find("def TQ100_STEP1_NODE2("), step1);
  // The range runs from one step comment to the next, so extra text between the two functions
  // would fail the test too.
  EXPECT_EQ(script.substr(step1, step2 - step1), stepPart);
  // Taken to the end of the script, which shows that nothing follows the entry function.
  EXPECT_EQ(script.substr(script.find(entryComment)), entryPart);
}

// Steps are written by ascending Id; the trade starts at the step read
// first; each exit follows the step's flags and whether its targets exist.
TEST_F(TradeWriterTest, StepsByIdEntryAtFirstReadExitsByTarget) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "X", "order");
  // The steps are added as 5, 2, 9 so that reading order and Id order differ: the functions come
  // out as 2, 5, 9, while the entry starts at 5.
  model_.AddRefStep(trade, 5, "middle", 2, 9, "m", "Five");
  // Steps 50 and 60 are not in the trade. The step is still not final, so it keeps its if and
  // else, with None on both sides.
  model_.AddRefStep(trade, 2, "nowhere", 50, 60, "m", "Two");
  model_.AddRefStep(trade, 9, "last", 0, 0, "m", "Nine");

  int result = 0;
  std::string script = WriteOneTrade(trade, &result);
  ASSERT_EQ(result, 1) << Messages();
  size_t two = script.find("def TX_STEP2_IMPL(");
  size_t five = script.find("def TX_STEP5_IMPL(");
  size_t nine = script.find("def TX_STEP9_IMPL(");
  size_t entry = script.find("def MX_ENTRY(");
  // Checking `two` is enough for the steps: if 5 or 9 were missing, its position would be npos and
  // the comparison that has it on the left would fail.
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(two, five);
  EXPECT_LT(five, nine);
  EXPECT_LT(nine, entry);
  // With referencing steps alone, the entry function is the one place that sets _Method_ to a
  // step, so this line shows where the trade starts.
  EXPECT_NE(script.find("    _Method_ = TX_STEP5_IMPL;\n"), std::string::npos);

  const std::string head = "(__REQ__,__RSP__,__SND__,__RCV__):\n    try:\n";
  const std::string except =
      "    except Exception,PyExcp:\n"
      "        ZEMC_Builtin_SetGlobalError(\"E\",\"ZEMC0E001\",str(PyExcp));\n"
      "        ZEMLoggerDebug(str(PyExcp));\n"
      "        return None;\n";
  // Both targets exist, so each side returns a function for the entry loop to call next.
  EXPECT_EQ(StepFunction(script, "TX_STEP5_IMPL"),
            "def TX_STEP5_IMPL" + head +
                "        ZEMLoggerDebug(\"步骤 5 功能 middle\");\n"
                "\n"
                "        _Result_ = m_Five(__REQ__,__RSP__,__SND__,__RCV__);\n"
                "        if(_Result_ is True):\n"
                "            return TX_STEP2_IMPL;\n"
                "        else:\n"
                "            return TX_STEP9_IMPL;\n" +
                except);
  // Differs from step 9 below in shape, though both end the trade: jumps to absent steps keep the
  // branches, two zeros give one return.
  EXPECT_EQ(StepFunction(script, "TX_STEP2_IMPL"),
            "def TX_STEP2_IMPL" + head +
                "        ZEMLoggerDebug(\"步骤 2 功能 nowhere\");\n"
                "\n"
                "        _Result_ = m_Two(__REQ__,__RSP__,__SND__,__RCV__);\n"
                "        if(_Result_ is True):\n"
                "            return None;\n"
                "        else:\n"
                "            return None;\n" +
                except);
  // The final form returns a bool. That is not a function, so the entry loop stops after this
  // step.
  EXPECT_EQ(StepFunction(script, "TX_STEP9_IMPL"),
            "def TX_STEP9_IMPL" + head +
                "        ZEMLoggerDebug(\"步骤 9 功能 last\");\n"
                "\n"
                "        _Result_ = m_Nine(__REQ__,__RSP__,__SND__,__RCV__);\n"
                "        return (_Result_ == True);\n" +
                except);
}

// A final node step tests _Method_, which holds what the last node returned, where a referencing
// step tests _Result_.
TEST_F(TradeWriterTest, FinalNodeStepReturnsWhetherItsNodesEndedTrue) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "F", "final");
  Step* step = model_.AddNodeStep(trade, 3, "only", 0, 0);
  // Node Id 0 must be treated as a real Id: the chain has to start at NODE0.
  model_.AddNode(step, 0, 2, "start", 0);

  int result = 0;
  std::string script = WriteOneTrade(trade, &result);
  ASSERT_EQ(result, 1) << Messages();
  std::string function = StepFunction(script, "TF_STEP3_IMPL");
  EXPECT_NE(function.find("        _Method_ = TF_STEP3_NODE0;\n"),
            std::string::npos);
  // The text runs from the end of the node loop to the except line, so a leftover if and else
  // between them would fail the test.
  EXPECT_NE(function.find("            _Method_ = _Result_;\n\n"
                          "        return (_Method_ == True);\n"
                          "    except Exception,PyExcp:\n"),
            std::string::npos)
      << function;
}

TEST_F(TradeWriterTest, TradeWithoutStepsWritesNothing) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "EMPTY", "no steps");
  int result = 0;
  EXPECT_EQ(WriteOneTrade(trade, &result), "");
  EXPECT_EQ(result, 1);
  // Covers the null half of the test in WriteTrade; the call above covers a trade that has had no
  // steps added.
  trade->Steps = nullptr;
  EXPECT_EQ(WriteOneTrade(trade, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Messages(), "");
}

// A name longer than any fixed buffer the names could have been formatted
// into stays whole where the function is defined and where it is called.
TEST_F(TradeWriterTest, LongTradeNameIsTheSameWhereDefinedAndCalled) {
  const std::string longName(300, 'L');
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, longName.c_str(), "long");
  // The True jump to step 2 makes that step's long name appear as a return value in addition to
  // its def line.
  model_.AddRefStep(trade, 1, "one", 2, 0, "m", "One");
  Step* nodes = model_.AddNodeStep(trade, 2, "two", 0, 0);
  model_.AddNode(nodes, 7, 2, "start", 0);

  int result = 0;
  std::string script = WriteOneTrade(trade, &result);
  ASSERT_EQ(result, 1) << Messages();
  const std::string step1 = "T" + longName + "_STEP1_IMPL";
  const std::string step2 = "T" + longName + "_STEP2_IMPL";
  const std::string node7 = "T" + longName + "_STEP2_NODE7";
  // Definitions and calls are spelled in different places, StepFunctionName and the templates, so
  // both are counted. A name cut short on either side would make its count 0.
  EXPECT_EQ(Count(script, "def " + step1 + "("), 1u);
  EXPECT_EQ(Count(script, "_Method_ = " + step1 + ";"), 1u);
  EXPECT_EQ(Count(script, "def " + step2 + "("), 1u);
  // Step 2 is reached by a jump from step 1, so its call is a return, whereas step 1 and node 7
  // are the starts of loops and are assigned to _Method_.
  EXPECT_EQ(Count(script, "return " + step2 + ";"), 1u);
  EXPECT_EQ(Count(script, "def " + node7 + "("), 1u);
  EXPECT_EQ(Count(script, "_Method_ = " + node7 + ";"), 1u);
  EXPECT_EQ(Count(script, "def M" + longName + "_ENTRY("), 1u);
}

// Steps are handled by ascending Id, so step 1 is written, step 3 is refused and step 5 is not
// reached, although 5 was added first.
TEST_F(TradeWriterTest, SelfLoopStopsAfterTheLowerSteps) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "T", "loops");
  model_.AddRefStep(trade, 5, "after", 0, 0, "m", "Five");
  model_.AddRefStep(trade, 3, "self", 3, 3, "m", "Three");
  model_.AddRefStep(trade, 1, "before", 3, 5, "m", "One");
  int result = 0;
  std::string script = WriteOneTrade(trade, &result);
  EXPECT_EQ(result, 0);
  // There is no "Build Step[3] failed" line, because the self-loop test in WriteSteps returns
  // before WriteStep is called.
  EXPECT_EQ(Messages(),
            "Trade(T) Step(3) True and False EQU Self not Allowed!\n"
            "ERROR: CODE=3713 DESP=Build Trade(T:loops) steps failed\n");
  // TT is the T that starts step function names, followed by the trade's name T.
  EXPECT_NE(script.find("def TT_STEP1_IMPL("), std::string::npos);
  EXPECT_EQ(script.find("def TT_STEP3_IMPL("), std::string::npos);
  EXPECT_EQ(script.find("def TT_STEP5_IMPL("), std::string::npos);
  // WriteTrade returns before the entry when a step fails.
  EXPECT_EQ(script.find("_ENTRY"), std::string::npos);
}

// Only a step whose two jumps both name it is refused; a final step 0 is
// one. A step that jumps to itself on one side only is a retry loop.
TEST_F(TradeWriterTest, StepsJumpingToThemselves) {
  // The two retry cases trace as follows: with True 3 and False 5, step 3 returns its own function
  // while the component gives True, and goes to step 5 otherwise; the last case is the reverse.
  struct Case {
    uint32_t id, onTrue, onFalse;
    const char* messages;  // empty: the trade is written
    const char* jumps;     // the step's jumps when written
  } cases[] = {
      {3, 3, 3,
       "Trade(T) Step(3) True and False EQU Self not Allowed!\n"
       "ERROR: CODE=3713 DESP=Build Trade(T:jumps) steps failed\n",
       nullptr},
      {0, 0, 0,
       "Trade(T) Step(0) True and False EQU Self not Allowed!\n"
       "ERROR: CODE=3713 DESP=Build Trade(T:jumps) steps failed\n",
       nullptr},
      {3, 3, 5, "",
       "            return TT_STEP3_IMPL;\n        else:\n"
       "            return TT_STEP5_IMPL;\n"},
      {3, 5, 3, "",
       "            return TT_STEP5_IMPL;\n        else:\n"
       "            return TT_STEP3_IMPL;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.id << " True " << c.onTrue
                                    << " False " << c.onFalse);
    // A new bench and model per case, so the messages compared belong to that case. The built-in
    // names still come from the fixture.
    WriterBench bench;
    ModelBuilder model(bench);
    model.NewProject();
    Segment* segment = model.AddSegment(bench.project, "S", "segment");
    Trade* trade = model.AddTrade(segment, "T", "jumps");
    // Gives the jumps to 5 a target. Its Id is higher than 0 and 3, so the step under test is
    // handled first.
    model.AddRefStep(trade, 5, "last", 0, 0, "m", "Five");
    model.AddRefStep(trade, c.id, "self", c.onTrue, c.onFalse, "m", "Own");
    std::string path = dir_.File("jumps.py");
    ASSERT_TRUE(bench.Open(path));
    WriterContext ctx = bench.Context();
    const int result = WriteTrade(ctx, *trade, names_);
    bench.Close();
    EXPECT_EQ(bench.Messages(), c.messages);
    // A null `jumps` marks a case that must be refused, and such a case has no function to look
    // into.
    EXPECT_EQ(result, c.jumps != nullptr ? 1 : 0);
    if (c.jumps == nullptr) continue;
    const std::string script = GbkToUtf8(ReadFileBytes(path));
    // The name is fixed because both cases that get this far use Id 3.
    EXPECT_NE(StepFunction(script, "TT_STEP3_IMPL").find(c.jumps),
              std::string::npos)
        << script;
  }
}

// AddStep sets up a step with neither implementation, which WriteStep refuses before writing, so
// the script stays empty.
TEST_F(TradeWriterTest, StepWithoutImplementationIsRefused) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "N", "none");
  model_.AddStep(trade, 4, "neither", 0, 0);
  int result = 0;
  EXPECT_EQ(WriteOneTrade(trade, &result), "");
  EXPECT_EQ(result, 0);
  // The chain runs from the inside out: WriteStep gives the cause, then WriteSteps names the step
  // and WriteTrade the trade.
  EXPECT_EQ(Messages(),
            "ERROR: CODE=3854 DESP=Build Trade(N:none).Step(4) Not "
            "Implementation failed\n"
            "ERROR: CODE=3836 DESP=Build Step[4] failed\n"
            "ERROR: CODE=3713 DESP=Build Trade(N:none) steps failed\n");
}

// The step's comment and head are already written when the reference is
// found incomplete.
TEST_F(TradeWriterTest, ReferenceWithoutModuleOrMethodIsRefusedAfterItsHead) {
  // Null and empty text are tried on each side while the other side is filled, so a check that
  // left out one of the four would be noticed.
  const char* const refs[][2] = {
      {nullptr, "Method"}, {"", "Method"}, {"module", ""}, {"module", nullptr}};
  for (const auto& ref : refs) {
    SCOPED_TRACE(testing::Message() << (ref[0] ? ref[0] : "(null)") << "."
                                    << (ref[1] ? ref[1] : "(null)"));
    WriterBench bench;
    ModelBuilder model(bench);
    Project* project = model.NewProject();
    Trade* trade =
        model.AddTrade(model.AddSegment(project, "S", "s"), "R", "ref");
    // Built with a complete reference first; the two fields are then set directly, so that a null
    // reaches the writer as null.
    Step* step = model.AddRefStep(trade, 6, "half", 0, 0, "x", "y");
    step->RefModule = ref[0] ? model.Text(ref[0]) : nullptr;
    step->RefMethod = ref[1] ? model.Text(ref[1]) : nullptr;

    std::string path = dir_.File("ref.py");
    ASSERT_TRUE(bench.Open(path));
    WriterContext ctx = bench.Context();
    EXPECT_EQ(WriteTrade(ctx, *trade, names_), 0);
    bench.Close();
    std::string script = NormaliseTimestamps(GbkToUtf8(ReadFileBytes(path)));
    EXPECT_EQ(bench.Messages(),
              "ERROR: CODE=6533 DESP=Trade(R:ref).Step[6] Module or Method "
              "Is NULL\n"
              "ERROR: CODE=3836 DESP=Build Step[6] failed\n"
              "ERROR: CODE=3713 DESP=Build Trade(R:ref) steps failed\n");
    // Full equality shows that the script stops right after the logger line, with neither a call
    // nor an exception block.
    EXPECT_EQ(script,
              "\n'''\n"
              "这是由编译器自动产生(R交易)的步骤6函数\n"
              "METHOD: TR_STEP6_IMPL(__REQ__,__RSP__,__SND__,__RCV__)\n"
              "功  能：half\n"
              "时间戳：YYYY-MM-DD hh:mm:ss.mmm\n"
              "'''\n"
              "def TR_STEP6_IMPL(__REQ__,__RSP__,__SND__,__RCV__):\n"
              "    try:\n"
              "        ZEMLoggerDebug(\"步骤 6 功能 half\");\n");
  }
}

// The step has a node but no entry node, so there is nowhere for its node loop to start.
TEST_F(TradeWriterTest, NodeStepWhoseNodesFailIsRefused) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "B", "bad nodes");
  Step* noEntry = model_.AddNodeStep(trade, 2, "no entry node", 0, 0);
  model_.AddNode(noEntry, 1, 3, "true exit", 0);
  int result = 0;
  std::string script = WriteOneTrade(trade, &result);
  EXPECT_EQ(result, 0);
  // The nodes' failure is reported once, by WriteStepFunction, before the step and trade lines.
  EXPECT_EQ(Messages(),
            "ERROR: CODE=3949 DESP=Build Trade(B:bad nodes).Step(2) Nodes "
            "failed\n"
            "ERROR: CODE=3836 DESP=Build Step[2] failed\n"
            "ERROR: CODE=3713 DESP=Build Trade(B:bad nodes) steps failed\n");
  // Looks for the step function alone. Nothing is claimed about node functions that may already be
  // in the stream.
  EXPECT_EQ(script.find("TB_STEP2_IMPL"), std::string::npos);
}

TEST_F(TradeWriterTest, NodeStepWithoutNodeTableIsRefused) {
  Segment* segment = model_.AddSegment(project_, "S", "segment");
  Trade* trade = model_.AddTrade(segment, "B", "bad nodes");
  Step* step = model_.AddNodeStep(trade, 2, "no table", 0, 0);
  // WriteNodes is handed this null before WriteStepFunction tests it, so the test also requires
  // that it accept a null table without a message.
  step->Nodes = nullptr;
  int result = 0;
  EXPECT_EQ(WriteOneTrade(trade, &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Messages(),
            "ERROR: CODE=3949 DESP=Build Trade(B:bad nodes).Step(2) Nodes "
            "failed\n"
            "ERROR: CODE=3836 DESP=Build Step[2] failed\n"
            "ERROR: CODE=3713 DESP=Build Trade(B:bad nodes) steps failed\n");
}

// A segment: its banner, the inline functions newest first with their code
// copied unchanged, then its trades newest first.
TEST_F(TradeWriterTest, SegmentWritesBannerInlineFunctionsAndTradesNewestFirst) {
  // Two functions and two trades are added in a known order, so that newest first can be told from
  // reading order.
  Segment* segment = model_.AddSegment(project_, "SEG1", "first segment");
  // The code already has the INLINE_ prefix and no final newline; the blank line after each
  // function in the expected text comes from the template.
  model_.AddFunction(segment, "Older", "read first",
                     "def INLINE_Older(__REQ__,__RSP__):\n    return 1");
  model_.AddFunction(segment, "Newer", "read second",
                     "def INLINE_Newer(__REQ__,__RSP__):\n    return False");
  model_.AddRefStep(model_.AddTrade(segment, "TA", "a"), 1, "s", 0, 0, "m",
                    "A");
  model_.AddRefStep(model_.AddTrade(segment, "TB", "b"), 1, "s", 0, 0, "m",
                    "B");
  int result = 0;
  std::string script = Write(
      [&](WriterContext& c) { return WriteSegment(c, *segment, names_); },
      &result);
  ASSERT_EQ(result, 1) << Messages();
  const std::string expectedStart =
      "\n\n\n'''\n"
      "--------------------------- 项目分期 ---------------------------\n"
      "名    称：SEG1\n"
      "描    述：first segment\n"
      "----------------------------------------------------------------\n"
      "'''\n\n"
      "\n\n\n'''\n"
      "-----------------------  PYTHON 内嵌函数 -----------------------\n"
      "注意:\n"
      "    所有内嵌函数为用户自己所写，可能会存在语法错误。\n"
      "----------------------------------------------------------------\n"
      "'''\n\n"
      "\n'''\n"
      "这是由编译器复制开发者自己编的Python函数\n"
      "注意：用户自己编写的函数可能会引发语法错误\n"
      "INLINE: INLINE_Newer(__REQ__,__RSP__)\n"
      "功  能：read second\n"
      "创建日期：2024-02-01\n"
      "修入日期：2024-02-02\n"
      "时间戳：YYYY-MM-DD hh:mm:ss.mmm\n"
      "'''\n"
      "def INLINE_Newer(__REQ__,__RSP__):\n    return False\n\n"
      "\n'''\n"
      "这是由编译器复制开发者自己编的Python函数\n"
      "注意：用户自己编写的函数可能会引发语法错误\n"
      "INLINE: INLINE_Older(__REQ__,__RSP__)\n"
      "功  能：read first\n"
      "创建日期：2024-02-01\n"
      "修入日期：2024-02-02\n"
      "时间戳：YYYY-MM-DD hh:mm:ss.mmm\n"
      "'''\n"
      "def INLINE_Older(__REQ__,__RSP__):\n    return 1\n\n"
      "\n'''\n这是由编译器自动产生(TB交易)的步骤1函数\n";
  // Compares the start alone, since other tests cover the trades' text. The expected start ends
  // with the first comment line of TB, which shows that trades follow the functions and that TB
  // comes before TA.
  EXPECT_EQ(script.substr(0, expectedStart.size()), expectedStart);
  // TB must be complete, entry included, before TA begins.
  EXPECT_LT(script.find("def MTB_ENTRY("), script.find("def TTA_STEP1_IMPL("));
}

TEST_F(TradeWriterTest, SegmentWithoutInlineFunctionsHasNoInlineBanner) {
  Segment* segment = model_.AddSegment(project_, "SEG2", "plain");
  // A trade without steps writes nothing, so the whole script can be compared with the segment's
  // banner.
  model_.AddTrade(segment, "EMPTY", "no steps");
  int result = 0;
  std::string script = Write(
      [&](WriterContext& c) { return WriteSegment(c, *segment, names_); },
      &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(script,
            "\n\n\n'''\n"
            "--------------------------- 项目分期 ---------------------------\n"
            "名    称：SEG2\n"
            "描    述：plain\n"
            "----------------------------------------------------------------\n"
            "'''\n\n");
}

// One failing segment stops the walk; the segments after it are not
// written.
TEST_F(TradeWriterTest, FailingSegmentStopsTheWalk) {
  // Added first and so walked last. Its trade is valid, so its absence from the script can be due
  // to nothing but the stop at BAD.
  Segment* last = model_.AddSegment(project_, "LAST", "read first");
  model_.AddRefStep(model_.AddTrade(last, "OK", "fine"), 1, "s", 0, 0, "m",
                    "A");
  Segment* bad = model_.AddSegment(project_, "BAD", "read second");
  // Refused because it has neither nodes nor a reference.
  model_.AddStep(model_.AddTrade(bad, "T", "t"), 1, "nothing", 0, 0);
  int result = 0;
  std::string script = Write(
      [&](WriterContext& c) { return WriteSegments(c, *project_, names_); }, &result);
  EXPECT_EQ(result, 0);
  // One more level than for a single trade: WriteSegments adds the last line, which names the
  // project by its description and not by PRJ.
  EXPECT_EQ(Messages(),
            "ERROR: CODE=3854 DESP=Build Trade(T:t).Step(1) Not "
            "Implementation failed\n"
            "ERROR: CODE=3836 DESP=Build Step[1] failed\n"
            "ERROR: CODE=3713 DESP=Build Trade(T:t) steps failed\n"
            "ERROR: CODE=3559 DESP=(Project:the project).(Segment:BAD) build "
            "failed\n");
  // WriteSegment writes the banner before it reaches the trades, so the failing segment's banner
  // stays in the script.
  EXPECT_NE(script.find("名    称：BAD"), std::string::npos);
  EXPECT_EQ(script.find("LAST"), std::string::npos);
}

}  // namespace
}  // namespace zemc
