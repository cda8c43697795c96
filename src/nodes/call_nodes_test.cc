// Argument calls (Type 11), list calls (Type 1) and component calls
// (Type 7): their argument forms, jumps and refusals.
#include "nodes/node_test_fixture.h"

namespace zemc {
namespace {

// The tests write a small step in which entry node 1 leads to call node 4 and compare pieces of
// the resulting Python script. Types 1, 7 and 11 share this layout, so the Type alone picks the
// writer under test.
class CallNodesTest : public NodeTableFixture {
 protected:
  // Entry node 1, true exit 3 and the node under test as node 4.
  Node* AddCallNode(uint32_t type, const char* target) {
    // Only the entry node gets a jump here. A test that wants node 4 accepted must add one to it,
    // since a call node without logic is refused.
    Jump(Add(1, 2, "start"), 1, 4);
    Add(3, 3, "done");
    Node* node = Add(4, type, "call");
    Target(node, target);
    return node;
  }

  // The script from the end of the result-code log to the exception block.
  std::string Jumps() const {
    // Both searches run from the top of the script, so the slice is right only while the first
    // result-code log stands before the first exception block. It ends before the newline that
    // opens the except line and so keeps the last jump line's own newline.
    const std::string log = "str(_Result_[0]));\n\n";
    const size_t begin = script_.find(log);
    const size_t end = script_.find("\n    except Exception");
    // With a marker missing the whole script is returned, so the failed comparison shows what was
    // written.
    if (begin == std::string::npos || end == std::string::npos) return script_;
    return script_.substr(begin + log.size(), end - begin - log.size());
  }
};

// The chain opens with if at the lowest code whose value names a stored node; codes without one
// get no branch. The values 50, 4000 and 0xFFFFFFFF name no node but are not 0, so the node
// escapes the no-logic refusal and its script reports ZEMC0009 when run. Once node 0 is stored,
// values left at 0 become real jumps: with only code 1 set to 3, codes 0 and 2 to 7 all return
// node 0.
TEST_F(CallNodesTest, JumpChainFollowsTheFilledSlots) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> jumps;
    bool withNode0;
    const char* expected;
  } cases[] = {
      {"code 3 only", {{3, 3}}, false,
       "        if(_Result_[0] == 3): \n"
       "            return TQ100_STEP1_NODE3;\n"
       "        else:\n"
       "            ZEMC_Builtin_SetGlobalError(\"E\",_Result_[1],_Result_[2]);\n"
       "            return ZEMC_Builtin_GetDefaultExceptNode(None);\n"},
      {"empty slots and a value past the table", {{1, 50}, {2, 4000}, {7, 0xFFFFFFFFu}}, false,
       "        ZEMC_Builtin_SetGlobalError(\"E\",\"ZEMC0009\",\"该组件调用未定义任何逻辑\");\n"
       "        return ZEMC_Builtin_GetDefaultExceptNode(None);\n"},
      {"node 0 answers every 0 entry", {{1, 3}}, true,
       "        if(_Result_[0] == 0): \n            return TQ100_STEP1_NODE0;\n"
       "        elif(_Result_[0] == 1): \n            return TQ100_STEP1_NODE3;\n"
       "        elif(_Result_[0] == 2): \n            return TQ100_STEP1_NODE0;\n"
       "        elif(_Result_[0] == 3): \n            return TQ100_STEP1_NODE0;\n"
       "        elif(_Result_[0] == 4): \n            return TQ100_STEP1_NODE0;\n"
       "        elif(_Result_[0] == 5): \n            return TQ100_STEP1_NODE0;\n"
       "        elif(_Result_[0] == 6): \n            return TQ100_STEP1_NODE0;\n"
       "        elif(_Result_[0] == 7): \n            return TQ100_STEP1_NODE0;\n"
       "        else:\n"
       "            ZEMC_Builtin_SetGlobalError(\"E\",_Result_[1],_Result_[2]);\n"
       "            return ZEMC_Builtin_GetDefaultExceptNode(TQ100_STEP1_NODE0);\n"},
  };
  // Both Types write their jumps through the same chain, so one expected text serves the two.
  for (uint32_t type : {1u, 11u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
      // The last case leaves node 0 in the table. Without this reset the Type 11 round would
      // resolve its unset codes to it.
      table_->Slots[0] = nullptr;
      table_->FalseExit = nullptr;
      // Node 0 has Type 4 and so is also the false exit, which is why this case expects it in the
      // final GetDefaultExceptNode instead of None.
      if (c.withNode0) Add(0, 4, "zero");
      Node* node = AddCallNode(type, "svc.Run");
      for (auto [code, target] : c.jumps) Jump(node, code, target);
      ASSERT_EQ(1, WriteStep()) << messages_;
      EXPECT_EQ(c.expected, Jumps());
    }
  }
}

// A component answers with a bare True or False, so no list check precedes the branches. With only
// a False target the branch tests != True, so a None result would also go to node 5, and the else
// is reached by a result equal to True.
TEST_F(CallNodesTest, ComponentCallJumpsOnTrueAndFalse) {
  const char* kWrong =
      "        else:\n"
      "            ZEMC_Builtin_SetGlobalError(\"E\",\"ZEMC0010\",\"业务组件返回值不正确\");\n"
      "            return ZEMC_Builtin_GetDefaultExceptNode(None);\n";
  struct Case {
    uint32_t onTrue, onFalse, other;  // 0: no jump
    std::string expected;
  } cases[] = {
      {3, 5, 0,
       "        if(_Result_ == True): \n            return TQ100_STEP1_NODE3;\n"
       "        elif(_Result_ == False): \n            return TQ100_STEP1_NODE5;\n" +
           std::string(kWrong)},
      {3, 0, 0,
       "        if(_Result_ == True): \n            return TQ100_STEP1_NODE3;\n" +
           std::string(kWrong)},
      {0, 5, 0,
       "        if(_Result_ != True): \n            return TQ100_STEP1_NODE5;\n" +
           std::string(kWrong)},
      // Only codes 0 and 1 count: a jump on code 2 alone leaves no jump.
      {0, 0, 5,
       "        ZEMC_Builtin_SetGlobalError(\"E\",\"ZEMC0009\",\"该组件调用未定义任何逻辑\");\n"
       "        return ZEMC_Builtin_GetDefaultExceptNode(None);\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A second exit gives True and False different targets, so swapped branches would show.
    Add(5, 3, "five");
    Node* node = AddCallNode(7, "risk.Check");
    if (c.onTrue != 0) Jump(node, 1, c.onTrue);
    if (c.onFalse != 0) Jump(node, 0, c.onFalse);
    if (c.other != 0) Jump(node, 2, c.other);
    ASSERT_EQ(1, WriteStep()) << messages_;
    const std::string call =
        "\n        _Result_ = risk_Check(__REQ__,__RSP__,__SND__,__RCV__);\n"
        "        ZEMLoggerTrace(\"逻辑返回值=\"+str(_Result_));\n\n";
    const size_t at = script_.find(call);
    ASSERT_NE(std::string::npos, at);
    const size_t end = script_.find("\n    except Exception", at);
    EXPECT_EQ(c.expected, script_.substr(at + call.size(), end - at - call.size()));
  }
}

// Empty arguments keep their positions. The empty in-argument is passed as None; the empty
// out-argument gets no assignment but still counts, so the result needs 2 items and __RSP__["x"]
// takes _RTVAL_[1]. The target has no dot, so the call carries no module prefix.
TEST_F(CallNodesTest, ArgumentFormsAndOutArgumentGaps) {
  Node* node = AddCallNode(11, "Local");
  InArgs(node, {"__RSP__", "__REQ__[\"amt\"]", ""});
  OutArgs(node, {"", "__RSP__[\"x\"]"});
  Jump(node, 1, 3);

  ASSERT_EQ(1, WriteStep()) << messages_;
  EXPECT_NE(std::string::npos, script_.find(R"(        _Arg0_ = __RSP__;
        ZEMLoggerTrace("入参0=__RSP__");
        _Arg1_ = __REQ__["amt"];
        ZEMC_Builtin_LoggerTraceVar("入参1",_Arg1_);
        _Arg2_ = None;
        ZEMLoggerTrace("入参2=None");

        _Result_ = Local(_Arg0_,_Arg1_,_Arg2_);
)"));
  EXPECT_NE(std::string::npos, script_.find(R"(                elif(len(_RTVAL_) < 2):
                    ZEMC_Builtin_SetGlobalError("E","ZEMC0006","组件数据返回的[Item]个数必须和出参配置(2)一致");
                    return ZEMC_Builtin_GetDefaultExceptNode(None);

                __RSP__["x"] = _RTVAL_[1];
                ZEMC_Builtin_LoggerTraceVar("出参1",__RSP__["x"]);
            else:
)"));
  EXPECT_EQ(std::string::npos, script_.find("_RTVAL_[0]"));
}

TEST_F(CallNodesTest, CallsWithoutArgumentsOrOutputs) {
  Node* node = AddCallNode(11, "acct.Ping");
  Jump(node, 1, 3);
  ASSERT_EQ(1, WriteStep());
  EXPECT_NE(std::string::npos, script_.find(R"(        ZEMLoggerDebug("节点功能 call");


        _Result_ = acct_Ping();

)"));
  // With no out-arguments, the value block gives way to a plain check that passes on the two
  // diagnostics of the result.
  EXPECT_NE(std::string::npos, script_.find(R"(        if((_Result_[1] != None) and (_Result_[2] != None)):
            ZEMC_Builtin_SetGlobalError("D",str(_Result_[1]),str(_Result_[2]));

        ZEMLoggerTrace()"));

  // The Type is read at write time, so the same node now goes through the list call writer. That
  // call has fixed parameters, so both lists are written even when empty.
  node->Type = 1;
  ASSERT_EQ(1, WriteStep());
  EXPECT_NE(std::string::npos, script_.find(R"(        ZEMLoggerDebug("节点功能 call");

        _FirstArgList_ = [];
        ZEMLoggerTrace("入参列表=[]");
        _SecondArgList_ = [];
        ZEMLoggerTrace("出参键名列表=[]");

        _Result_ = acct_Ping(__REQ__,__RSP__,_FirstArgList_,_SecondArgList_);

)"));
}

// None holds the place of the empty input, so the key entry stays third.
TEST_F(CallNodesTest, ListCallWritesEmptyInputsAsNone) {
  Node* node = AddCallNode(1, "Lookup");
  InArgs(node, {"1", "", "__REQ__[\"k\"]"});
  OutArgs(node, {"\"a\"", "__RSP__[\"b\"]"});
  Jump(node, 1, 3);
  ASSERT_EQ(1, WriteStep()) << messages_;
  EXPECT_NE(std::string::npos, script_.find(R"(        _FirstArgList_ = [1,None,__REQ__["k"]];
        ZEMC_Builtin_LoggerTraceVar("入参列表",_FirstArgList_);
        _SecondArgList_ = ["a",__RSP__["b"]];
        ZEMC_Builtin_LoggerTraceVar("出参键名列表",_SecondArgList_);

        _Result_ = Lookup(__REQ__,__RSP__,_FirstArgList_,_SecondArgList_);
)"));
}

// Each refusal prints its own line; the script keeps the node function cut
// short where the refusal came.
TEST_F(CallNodesTest, RefusalsPrintTheirLineAndKeepWhatWasWritten) {
  // The script's end shows when each check runs. For a missing method, Type 11 has already written
  // its in-arguments and Type 1 both lists, while Type 7 has only its opening. Out-arguments are
  // checked one at a time, so entry 0 is written before entry 1 proves null. An empty out-argument
  // is a gap for Type 11 but a refused key for Type 1.
  struct Case {
    uint32_t type;
    const char* target;
    std::vector<const char*> outArgs;
    bool logic;
    const char* message;
    const char* scriptEnd;  // null: nothing of node 4 is written
  } cases[] = {
      {11, "a.b", {}, false, "ERROR: CODE=4672 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic Exist\n", nullptr},
      {1, "a.b", {}, false, "ERROR: CODE=5077 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic Exist\n", nullptr},
      {7, "a.b", {}, false, "ERROR: CODE=5443 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic Exist\n", nullptr},
      {11, "a.", {}, true, "ERROR: CODE=4777 DESP=Trade(Q100:query).Step[1].Node[4] NO Method\n",
       "        ZEMLoggerTrace(\"入参0=None\");\n"},
      {1, "", {}, true, "ERROR: CODE=5260 DESP=Trade(Q100:query).Step[1].Node[4] NO Method\n",
       "        ZEMLoggerTrace(\"出参键名列表=[]\");\n"},
      {7, "", {}, true, "ERROR: CODE=5504 DESP=Trade(Q100:query).Step[1].Node[4] NO Method\n",
       "        ZEMLoggerDebug(\"节点功能 call\");\n\n"},
      {11, "a.b", {"__RSP__[\"a\"]", nullptr}, true,
       "ERROR: CODE=4901 DESP=Trade(Q100:query).Node[4].OutArg[1] is NULL\n",
       "                ZEMC_Builtin_LoggerTraceVar(\"出参0\",__RSP__[\"a\"]);\n"},
      {11, "a.b", {"bal"}, true,
       "ERROR: CODE=4913 DESP=Trade(Q100:query).Node[4].OutArg[0] format incorrect\n",
       "组件数据返回的[Item]个数必须和出参配置(1)一致\");\n"
       "                    return ZEMC_Builtin_GetDefaultExceptNode(None);\n\n"},
      {1, "a.b", {"\"k\"", nullptr}, true,
       "ERROR: CODE=5218 DESP=Trade(Q100:query).Node[4].OutArg[1] is NULL\n",
       "        _SecondArgList_ = [\"k\","},
      {1, "a.b", {""}, true,
       "ERROR: CODE=5224 DESP=Trade(Q100:query).Node[4].OutArg[0] must key string only\n",
       "        _SecondArgList_ = ["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Node* node = AddCallNode(c.type, c.target);
    InArgs(node, {""});
    OutArgs(node, c.outArgs);
    node->Logic[1] = 0;
    Jump(node, 1, c.logic ? 3 : 0);
    EXPECT_EQ(0, WriteStep());
    EXPECT_EQ(c.message, messages_);
    if (c.scriptEnd == nullptr) {
      // The parenthesis matters: jumps write a node's name without one, so a jump to node 4 does
      // not count as its function.
      EXPECT_EQ(std::string::npos, script_.find("NODE4("));
    } else {
      const std::string end = c.scriptEnd;
      // Keeps the unsigned subtraction below from wrapping when the script is shorter than the
      // expected end.
      ASSERT_GE(script_.size(), end.size());
      EXPECT_EQ(end, script_.substr(script_.size() - end.size()));
    }
  }
}

}  // namespace
}  // namespace zemc
