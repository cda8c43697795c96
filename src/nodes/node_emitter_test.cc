// Whole node functions compared byte for byte with the worked examples of
// the node writers, written by hand; the dispatch over node Types; and the
// behaviour on failed writes.
#include "nodes/node_emitter.h"

#include "nodes/node_test_fixture.h"

namespace zemc {
namespace {

using NodeEmitterTest = NodeTableFixture;

// The text ends right after the semicolon: a step's entry jump has no line break of its own, and
// the break that opens the next function's comment supplies it. Adding one here would shift the
// joined expectation by a line.
constexpr char kStepEntry[] = R"py(
'''
这是由编译器自动产生(Q100交易)的步骤1节点1函数
METHOD: TQ100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return TQ100_STEP1_NODE3;)py";

// Both functions follow node 3 in Id order, so this block closes the expected script of the
// balance step. Its timestamps are already in placeholder form and need no pass through
// Normalised.
constexpr char kStepNode4And9[] = R"py(
'''
这是由编译器自动产生(Q100交易)的步骤1节点4函数
METHOD: TQ100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(Q100交易)的步骤1节点9函数
METHOD: TQ100_STEP1_NODE9(__REQ__,__RSP__,__SND__,__RCV__)
功  能：failed
类  型：4
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE9(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 failed");
    return False;
)py";

// The three arguments show three forms: __REQ__ is traced by name, the literal "1001" through the
// variable tracer, and the empty text becomes None. The length check on _RTVAL_ uses 1 because one
// out-argument is configured. Failure paths name NODE9, the table's false exit.
constexpr char kArgCallExample[] = R"py(
'''
这是由编译器自动产生(Q100交易)的步骤1节点3函数
METHOD: TQ100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：read balance
类  型：11
时间戳：2024-01-02 03:04:05.006
'''
def TQ100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 read balance");

        _Arg0_ = __REQ__;
        ZEMLoggerTrace("入参0=__REQ__");
        _Arg1_ = "1001";
        ZEMC_Builtin_LoggerTraceVar("入参1",_Arg1_);
        _Arg2_ = None;
        ZEMLoggerTrace("入参2=None");

        _Result_ = acct_GetBal(_Arg0_,_Arg1_,_Arg2_);

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);


        if((_Result_[1] == None) and (_Result_[2] == None)):
            if(len(_Result_) != 4):
                ZEMC_Builtin_SetGlobalError("E","ZEMC0004","必须有返回值的组件无数据返回");
                return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);

            _RTVAL_ = _Result_[3];
            if(_RTVAL_ != None):
                if( not (type(_RTVAL_) is list)): 
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0005","组件据据返回必须是[list]类型");
                    return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);
                elif(len(_RTVAL_) < 1):
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0006","组件数据返回的[Item]个数必须和出参配置(1)一致");
                    return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);

                __RSP__["bal"] = _RTVAL_[0];
                ZEMC_Builtin_LoggerTraceVar("出参0",__RSP__["bal"]);
            else:
                ZEMLoggerTrace("组件返回的出参无效,编译器判定为失败模式");
        else:
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return TQ100_STEP1_NODE9;
        elif(_Result_[0] == 1): 
            return TQ100_STEP1_NODE4;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);
)py";

// The call is replaced by the literal [1,None,None,[100]], and the checks after it stay the same.
// Traced: the list has 4 items, so both length checks pass; item 3 is [100], so __RSP__["bal"]
// becomes 100; status 1 then returns NODE4. Without a jump for code 0 the status switch opens with
// the test for 1.
constexpr char kDebugArgCallExample[] = R"py(
'''
这是由编译器自动产生DEBUG模式(Q100交易)的步骤1节点3函数
METHOD: TQ100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：read balance
类  型：11
时间戳：2024-01-02 03:04:05.006
'''
def TQ100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 read balance DEBUG模式");

        ZEMLoggerTrace("这是DEBUG模式插补的代码");
        __RSP__["src"] = "debug";

        _Result_ = [1,None,None,[100]];

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);


        if((_Result_[1] == None) and (_Result_[2] == None)):
            if(len(_Result_) != 4):
                ZEMC_Builtin_SetGlobalError("E","ZEMC0004","必须有返回值的组件无数据返回");
                return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);

            _RTVAL_ = _Result_[3];
            if(_RTVAL_ != None):
                if( not (type(_RTVAL_) is list)): 
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0005","组件据据返回必须是[list]类型");
                    return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);
                elif(len(_RTVAL_) < 1):
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0006","组件数据返回的[Item]个数必须和出参配置(1)一致");
                    return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);

                __RSP__["bal"] = _RTVAL_[0];
                ZEMC_Builtin_LoggerTraceVar("出参0",__RSP__["bal"]);
            else:
                ZEMLoggerTrace("组件返回的出参无效,编译器判定为失败模式");
        else:
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 1): 
            return TQ100_STEP1_NODE4;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE9);
)py";

// The package's worked example without its entry function.
constexpr char kComponentExample[] = R"py(
'''
这是由编译器自动产生(CheckAccount组件)的节点1函数
METHOD: F1A27F0_CheckAccount_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：2026-01-02 03:04:05.006
'''
def F1A27F0_CheckAccount_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return F1A27F0_CheckAccount_NODE2;

'''
这是由编译器自动产生(CheckAccount组件)的节点2函数
METHOD: F1A27F0_CheckAccount_NODE2(__REQ__,__RSP__,__SND__,__RCV__)
功  能：query the account
类  型：1
时间戳：2026-01-02 03:04:05.006
'''
def F1A27F0_CheckAccount_NODE2(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 query the account");

        _FirstArgList_ = [__REQ__["acct"]];
        ZEMC_Builtin_LoggerTraceVar("入参列表",_FirstArgList_);
        _SecondArgList_ = ["balance"];
        ZEMC_Builtin_LoggerTraceVar("出参键名列表",_SecondArgList_);

        _Result_ = acct_Query(__REQ__,__RSP__,_FirstArgList_,_SecondArgList_);

        if( not (type(_Result_) is list)): 
            ZEMC_Builtin_SetGlobalError("E","ZEMC0002","组件状态返回必须是[List]类型");
            return ZEMC_Builtin_GetDefaultExceptNode(F1A27F0_CheckAccount_NODE4);
        elif(len(_Result_) < 3):
            ZEMC_Builtin_SetGlobalError("E","ZEMC0003","组件状态返回的[Item]个数必须有3个以上");
            return ZEMC_Builtin_GetDefaultExceptNode(F1A27F0_CheckAccount_NODE4);


        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace("逻辑返回值="+str(_Result_[0]));

        if(_Result_[0] == 0): 
            return F1A27F0_CheckAccount_NODE4;
        elif(_Result_[0] == 1): 
            return F1A27F0_CheckAccount_NODE3;
        else:
            ZEMC_Builtin_SetGlobalError("E",_Result_[1],_Result_[2]);
            return ZEMC_Builtin_GetDefaultExceptNode(F1A27F0_CheckAccount_NODE4);

    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(F1A27F0_CheckAccount_NODE4);

'''
这是由编译器自动产生(CheckAccount组件)的节点3函数
METHOD: F1A27F0_CheckAccount_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：2026-01-02 03:04:05.006
'''
def F1A27F0_CheckAccount_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(CheckAccount组件)的节点4函数
METHOD: F1A27F0_CheckAccount_NODE4(__REQ__,__RSP__,__SND__,__RCV__)
功  能：failed
类  型：4
时间戳：2026-01-02 03:04:05.006
'''
def F1A27F0_CheckAccount_NODE4(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 failed");
    return False;
)py";

// The worked examples carry concrete times, so they are brought into the placeholder form before
// they are compared with the script.
std::string Normalised(const char* text) {
  return zemc_test::NormaliseTimestamps(text);
}

// Nodes 1 (entry to 3), 4 (true exit) and 9 (false exit) around node 3.
Node* AddBalanceStep(NodeTableFixture& t) {
  Node* entry = t.Add(1, 2, "start");
  t.Jump(entry, 1, 3);
  Node* node = t.Add(3, 11, "read balance");
  t.Add(4, 3, "done");
  // As the table's false exit, node 9 becomes the failure target of node 3 even when node 3 has no
  // jump to it.
  t.Add(9, 4, "failed");
  // One out-argument makes the generated code demand at least one item in the returned data and
  // store item 0 under this target.
  t.OutArgs(node, {"__RSP__[\"bal\"]"});
  // Only code 1 is wired here. Tests that expect a branch for status 0 add that jump themselves on
  // the returned node.
  t.Jump(node, 1, 4);
  return node;
}

TEST_F(NodeEmitterTest, ArgCallNodeMatchesTheWorkedExample) {
  Node* node = AddBalanceStep(*this);
  // The dot becomes an underscore in the generated call: acct_GetBal.
  Target(node, "acct.GetBal");
  InArgs(node, {"__REQ__", "\"1001\"", ""});
  // This jump is added after the one for code 1, yet the expected text tests status 0 first, so
  // the branches follow the code and not the order of the Jump calls.
  Jump(node, 0, 9);

  ASSERT_EQ(1, WriteStep());
  zemc_test::ExpectSameText(
      std::string(kStepEntry) + Normalised(kArgCallExample) + kStepNode4And9,
      script_, "step nodes");
  // A successful walk must also be silent; the text comparison alone would not notice a stray
  // message.
  EXPECT_EQ("", messages_);
}

TEST_F(NodeEmitterTest, DebugArgCallNodeMatchesTheWorkedExample) {
  Node* node = AddBalanceStep(*this);
  // The 1 becomes the status, "[100]" the fourth item of the result, and the extra line is placed
  // ahead of the result. No call target or in-arguments are set, since the debug function does not
  // use them.
  Debug(node, 1, "[100]", {"__RSP__[\"src\"] = \"debug\""});

  ASSERT_EQ(1, WriteStep());
  zemc_test::ExpectSameText(std::string(kStepEntry) +
                                Normalised(kDebugArgCallExample) +
                                kStepNode4And9,
                            script_, "step nodes");
}

// The three owner texts differ on purpose: Component[7] for logic messages, Component(7) for
// argument messages, and name with description for type messages. Mixing them up shows in
// MessagesNameTheComponent. The step Id of 0 appears nowhere in the expected component text.
NodeEmitterContext ComponentContext(const BuiltinNames& names) {
  NodeEmitterContext context;
  context.kind = NodeOwnerKind::kComponent;
  context.builtins = NodeBuiltinsOf(names);
  context.functionPrefix = "F1A27F0_CheckAccount_NODE";
  context.ownerName = "CheckAccount";
  context.stepId = 0;
  context.logicOwner = "Component[7]";
  context.argOwner = "Component(7)";
  context.typeOwner = "Component(CheckAccount:component description)";
  return context;
}

// Runs the same table fixture as the step tests, but writes it with a component's context and the
// package compiler's message codes.
class ComponentNodesTest : public NodeTableFixture {
 protected:
  int WriteComponent() {
    // Names other than the four that node functions call stay null. The context copies just the
    // four pointers, so this local struct may go out of scope.
    BuiltinNames names = {};
    names.SetGlobalError = builtins_.SetGlobalError;
    names.LoggerTraceVar = builtins_.LoggerTraceVar;
    names.SetDefaultExceptNode = builtins_.SetDefaultExceptNode;
    names.GetDefaultExceptNode = builtins_.GetDefaultExceptNode;
    // Has to be set before Write, as the kind selects the message codes: a Type-5 node without
    // logic is reported as 2487 for a component but as 4277 for a trade step.
    kind_ = CompilerKind::kPackage;
    return Write(ComponentContext(names));
  }
};

TEST_F(ComponentNodesTest, MatchTheWorkedExample) {
  Jump(Add(1, 2, "start"), 1, 2);
  Node* query = Add(2, 1, "query the account");
  Target(query, "acct.Query");
  InArgs(query, {"__REQ__[\"acct\"]"});
  // For a Type-1 node an out-argument is a quoted key that goes into _SecondArgList_, not an
  // assignment target such as __RSP__["bal"], which the Type-11 node takes.
  OutArgs(query, {"\"balance\""});
  Jump(query, 0, 4);
  Jump(query, 1, 3);
  Add(3, 3, "done");
  Add(4, 4, "failed");

  // Node 4 is the false exit, so it serves both as the target of status 0 and inside the failure
  // expression of node 2.
  ASSERT_EQ(1, WriteComponent());
  zemc_test::ExpectSameText(Normalised(kComponentExample), script_,
                            "component nodes");
}

// What differs for a component: the entry node's line ends with a line
// break, the delegation is logged at debug level, messages name the
// component, and a missing method is not checked.
TEST_F(ComponentNodesTest, UseTheComponentsOwnForms) {
  Jump(Add(1, 2, "start"), 1, 2);
  Node* delegate = Add(2, 6, "delegate");
  Jump(delegate, 0, 4);
  Jump(delegate, 1, 3);
  // No call target and no arguments are set, so the generated line is a bare pair of parentheses,
  // which is checked further down.
  Jump(Add(3, 11, "call"), 1, 4);
  Add(4, 4, "failed");

  ASSERT_EQ(1, WriteComponent());
  // The entry line brings its own line break and the next comment opens with another, hence the
  // blank line that a step's entry jump lacks.
  EXPECT_NE(std::string::npos,
            script_.find("    return F1A27F0_CheckAccount_NODE2;\n\n'''"));
  EXPECT_NE(std::string::npos,
            script_.find(R"(    ZEMC_Builtin_SetDefaultExceptNode(F1A27F0_CheckAccount_NODE4);
    ZEMLoggerDebug("将默认异常委托到 F1A27F0_CheckAccount_NODE4 节点");

    return F1A27F0_CheckAccount_NODE3;
)"));
  EXPECT_NE(std::string::npos, script_.find("\n        _Result_ = ();\n\n"));
  EXPECT_EQ("", messages_);
}

TEST_F(ComponentNodesTest, MessagesNameTheComponent) {
  // The first five rows have no jumps and stop at the logic check. Type 9 has no writer and is
  // refused by the dispatch. In the last two rows bal is neither an __RSP__ item nor a quoted key,
  // so the argument check refuses it.
  struct Case {
    uint32_t type;
    const char* outArg;  // null: none
    const char* message;
  } cases[] = {
      {11, nullptr, "ERROR: CODE=2790 DESP=Component[7].Node[3] NO Logic Exist\n"},
      {1, nullptr, "ERROR: CODE=3279 DESP=Component[7].Node[3] NO Logic Exist\n"},
      {7, nullptr, "ERROR: CODE=3637 DESP=Component[7].Node[3] NO Logic Exist\n"},
      {5, nullptr, "ERROR: CODE=2487 DESP=Component[7].Node[3] NO Logic Exist\n"},
      {6, nullptr, "ERROR: CODE=2610 DESP=Component[7].Node[3] NO Logic Exist\n"},
      {9, nullptr, "ERROR: CODE=2285 DESP=Component(CheckAccount:component description).Node[3].Type[9] Incorrect\n"},
      {11, "bal", "ERROR: CODE=3023 DESP=Component(7).Node[3].OutArg[0] format incorrect\n"},
      {1, "bal", "ERROR: CODE=3425 DESP=Component(7).Node[3].OutArg[0] must key string only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Add(1, 2, "start");
    Node* node = Add(3, c.type, "n");
    if (c.outArg != nullptr) {
      OutArgs(node, {c.outArg});
      // Without a jump the node would already be refused for missing logic and the argument check
      // would not be reached. Node 1 serves as the target simply because it exists.
      Jump(node, 1, 1);
    }
    EXPECT_EQ(0, WriteComponent());
    EXPECT_EQ(c.message, messages_);
  }
}

TEST_F(NodeEmitterTest, TableWithoutEntryWritesNothing) {
  Add(3, 3, "done");
  // WriteNodes returns before its first write and prints nothing, so the 0 is the only sign its
  // caller gets.
  EXPECT_EQ(0, WriteStep());
  EXPECT_EQ("", script_);
  EXPECT_EQ("", messages_);
}

TEST_F(NodeEmitterTest, NodesAreWrittenInIdOrderAndType8GetsNoFunction) {
  // Ids are added as 5, 9, 2, 0 so that output in insertion order would fail the comparisons
  // below. Id 0 is an ordinary slot and must get its function too.
  Jump(Add(5, 2, "start"), 1, 9);
  Add(9, 3, "nine");
  Add(2, 8, "placeholder");
  Add(0, 4, "zero");

  ASSERT_EQ(1, WriteStep());
  const size_t zero = script_.find("def TQ100_STEP1_NODE0(");
  const size_t five = script_.find("def TQ100_STEP1_NODE5(");
  const size_t nine = script_.find("def TQ100_STEP1_NODE9(");
  EXPECT_LT(zero, five);
  EXPECT_LT(five, nine);
  // find returns npos, the largest size_t, for a missing text, so five < nine would hold even
  // without node 9. Once nine is known to be found, the two comparisons prove that five and zero
  // were found as well.
  EXPECT_NE(std::string::npos, nine);
  // Nothing jumps to node 2, so its name may not occur at all, neither in a definition nor in a
  // comment.
  EXPECT_EQ(std::string::npos, script_.find("NODE2"));
}

TEST_F(NodeEmitterTest, TypesOutsideTheTableAreRefused) {
  // The dispatch knows 1 to 8 and 11. These values lie just outside: 0 and 12 beyond the ends, 9
  // and 10 in the gap.
  for (uint32_t type : {0u, 9u, 10u, 12u}) {
    SCOPED_TRACE(type);
    Add(1, 2, "start");
    Add(4, type, "odd");
    Add(6, 3, "after");
    EXPECT_EQ(0, WriteStep());
    // A type message names the trade without its step, because it uses typeOwner and not
    // logicOwner.
    EXPECT_EQ("ERROR: CODE=6480 DESP=Trade(Q100:query).Node[4].Type[" +
                  std::to_string(type) + "] Incorrect\n",
              messages_);
    // The functions before the refused node stay; none after it is written.
    EXPECT_NE(std::string::npos, script_.find("def TQ100_STEP1_NODE1("));
    EXPECT_EQ(std::string::npos, script_.find("NODE4"));
    EXPECT_EQ(std::string::npos, script_.find("NODE6"));
  }
}

// A name longer than any fixed buffer: the definition and every jump and
// failure target still name the same function.
TEST_F(NodeEmitterTest, LongTradeNamesKeepDefinitionsAndJumpsInStep) {
  const std::string name(300, 'N');
  trade_.Name = Text(name.c_str());
  Node* node = AddBalanceStep(*this);
  Target(node, "acct.GetBal");
  // Needed for the return to node 9 checked below; the helper wires only code 1.
  Jump(node, 0, 9);

  ASSERT_EQ(1, WriteStep());
  const std::string prefix = "T" + name + "_STEP1_NODE";
  EXPECT_NE(std::string::npos, script_.find("def " + prefix + "9("));
  // The four searches cover separate uses of the prefix: definition, jump by status, failure
  // target and the entry node's jump. A name cut short in one of them would leave a call to a
  // function that is not defined.
  EXPECT_NE(std::string::npos, script_.find("return " + prefix + "9;\n"));
  EXPECT_NE(std::string::npos,
            script_.find("ZEMC_Builtin_GetDefaultExceptNode(" + prefix + "9)"));
  EXPECT_NE(std::string::npos, script_.find("    return " + prefix + "3;\n"));
}

// A failed write fails the walk silently: the step writer reports it. What
// was written before the failing write stays in the script.
TEST_F(NodeEmitterTest, FailedWritesEndTheWalkWithoutAMessage) {
  Node* node = AddBalanceStep(*this);
  Target(node, "acct.GetBal");
  InArgs(node, {"__REQ__"});
  // A run without faults supplies the full text that the shortened scripts are measured against.
  ASSERT_EQ(1, WriteStep());
  const std::string whole = script_;
  uint32_t writes = 0;
  // Each round lets a later write fail until a run succeeds, which means n has passed the last
  // write. If the script took 30 writes, rounds 1 to 30 would fail, round 31 would succeed, and
  // writes would become 30. The limit of 200 keeps the loop finite; reaching it leaves writes at
  // 0.
  for (uint32_t n = 1; n < 200 && writes == 0; ++n) {
    SCOPED_TRACE(n);
    faults_.failWriteAt = n;
    if (WriteStep() == 1) {
      writes = n - 1;
      break;
    }
    EXPECT_EQ("", messages_);
    // Strictly shorter, even when the last write is the one that fails: a lost write may not go
    // unnoticed by returning 0 with complete text.
    EXPECT_LT(script_.size(), whole.size());
    EXPECT_EQ(whole.substr(0, script_.size()), script_);
  }
  // Guards against a loop that proves little, such as a first round that succeeds at once or a
  // limit reached without success.
  EXPECT_GT(writes, 20u);
}

TEST_F(NodeEmitterTest, AFailedWriteInADebugNodePrintsTheDebugModeLine) {
  Node* node = AddBalanceStep(*this);
  Debug(node, 1, "[100]", {});
  // The debug flag is tested before the Type, so the node still goes to the debug writer. Changing
  // 11 to 7 shows that the message reports the node's actual Type.
  node->Type = 7;
  faults_.failWriteAt = 5;  // the head of node 3, after the entry node
  EXPECT_EQ(0, WriteStep());
  // In contrast to the ordinary nodes above, whose failed writes stay silent, a debug node adds
  // this line itself.
  EXPECT_EQ("ERROR: CODE=6351 DESP=Trade(Q100:query).Node[3].Type[7] DebugMode Error\n",
            messages_);
}

}  // namespace
}  // namespace zemc
