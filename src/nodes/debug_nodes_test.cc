// Debug nodes of virtual mode: canned results, the Types they serve and
// their refusals.
#include "nodes/node_test_fixture.h"

namespace zemc {
namespace {

class DebugNodesTest : public NodeTableFixture {
 protected:
  // No target is set, because a debug node calls nothing and its writer asks for no method. The
  // jump on code 1 keeps the no-logic refusal out of the way.
  Node* AddDebugNode(uint32_t type) {
    Jump(Add(1, 2, "start"), 1, 4);
    Add(3, 3, "done");
    Node* node = Add(4, type, "fake");
    Jump(node, 1, 3);
    return node;
  }
};

// The Return text becomes the fourth item as it stands, so [7,8] with result 1 gives
// [1,None,None,[7,8]]. Without it, the presence of out-arguments decides between the ZEMCDEBUG
// diagnostic and plain None items.
TEST_F(DebugNodesTest, CannedResults) {
  struct Case {
    const char* values;
    std::vector<const char*> outArgs;
    uint32_t result;
    const char* expected;
  } cases[] = {
      {"[7,8]", {}, 1, "\n        _Result_ = [1,None,None,[7,8]];\n\n"},
      {"", {"__RSP__[\"a\"]"}, 0,
       "\n        _Result_ = [0,\"ZEMCDEBUG\",\"没有DEBUG返回定义\",None];\n\n"},
      {"", {}, 1, "\n        _Result_ = [1,None,None,None];\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Node* node = AddDebugNode(11);
    Debug(node, c.result, c.values, {});
    OutArgs(node, c.outArgs);
    ASSERT_EQ(1, WriteStep()) << messages_;
    // These nodes have no debug code and no handler role, so the canned result must follow the
    // head directly.
    const std::string head =
        "        ZEMLoggerDebug(\"节点功能 fake DEBUG模式\");\n\n";
    EXPECT_NE(std::string::npos,
              script_.find(head + c.expected +
                           "        if( not (type(_Result_) is list)): \n"));
  }
}

// Type 1 keeps the list call's form (no out-values) with its own text for
// a short result; Types 7 and 8 jump on the result code like Type 11; the
// handler clears the delegation before the debug code runs.
TEST_F(DebugNodesTest, ServedTypes) {
  for (uint32_t type : {1u, 7u, 8u, 11u}) {
    SCOPED_TRACE(type);
    Node* node = AddDebugNode(type);
    Debug(node, 1, "[5]", {"__RSP__[\"k\"] = 1", "x = 2"});
    OutArgs(node, {"__RSP__[\"v\"]"});
    // Code 0 of a Type 6 node names the handler. This makes node 4 the handler and brings in the
    // SetDefaultExceptNode(None) line expected below.
    Node* delegate = Add(2, 6, "delegate");
    Jump(delegate, 0, 4);
    Jump(delegate, 1, 3);
    ASSERT_EQ(1, WriteStep()) << messages_;
    EXPECT_NE(std::string::npos, script_.find(
        "'''\ndef TQ100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__):\n"
        "    try:\n"
        "        ZEMLoggerDebug(\"节点功能 fake DEBUG模式\");\n\n"
        "        ZEMC_Builtin_SetDefaultExceptNode(None);\n\n"
        "        ZEMLoggerTrace(\"这是DEBUG模式插补的代码\");\n"
        "        __RSP__[\"k\"] = 1;\n"
        "        x = 2;\n"
        "\n        _Result_ = [1,None,None,[5]];\n\n"));
    EXPECT_NE(std::string::npos, script_.find(
        "这是由编译器自动产生DEBUG模式(Q100交易)的步骤1节点4函数\n"
        "METHOD: TQ100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__)\n"
        "功  能：fake\n类  型：" + std::to_string(type) + "\n"));
    // Type 1 states a minimum of 4 items, the others 3. Its out-arguments are not assigned from
    // the canned [5], while for the other Types __RSP__["v"] takes _RTVAL_[0].
    const bool listForm = type == 1;
    EXPECT_EQ(listForm, script_.find("必须有4个以上") != std::string::npos);
    EXPECT_EQ(!listForm, script_.find("必须有3个以上") != std::string::npos);
    EXPECT_EQ(!listForm, script_.find("__RSP__[\"v\"] = _RTVAL_[0];") !=
                             std::string::npos);
    // Type 7 compares the result code here too, although outside debug mode it tests True and
    // False.
    EXPECT_NE(std::string::npos,
              script_.find("        if(_Result_[0] == 1): \n"
                           "            return TQ100_STEP1_NODE3;\n"));
  }
}

// Missing logic or an unserved Type is refused before anything of the node is written and prints
// one line. A bad out-argument fails deeper, so its own line comes first and the caller adds the
// DebugMode line: 6158, then 6351 for the null entry.
TEST_F(DebugNodesTest, Refusals) {
  struct Case {
    uint32_t type;
    bool logic;
    std::vector<const char*> outArgs;
    const char* messages;
  } cases[] = {
      {11, false, {}, "ERROR: CODE=6327 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic Exist\n"},
      {2, true, {}, "ERROR: CODE=6359 DESP=Trade(Q100:query).Node[4].Type[2] Incorrect\n"},
      {5, true, {}, "ERROR: CODE=6359 DESP=Trade(Q100:query).Node[4].Type[5] Incorrect\n"},
      {6, true, {}, "ERROR: CODE=6359 DESP=Trade(Q100:query).Node[4].Type[6] Incorrect\n"},
      {0, true, {}, "ERROR: CODE=6359 DESP=Trade(Q100:query).Node[4].Type[0] Incorrect\n"},
      {7, true, {nullptr},
       "ERROR: CODE=6158 DESP=Trade(Q100:query).Node[4].OutArg[0] is NULL\n"
       "ERROR: CODE=6351 DESP=Trade(Q100:query).Node[4].Type[7] DebugMode Error\n"},
      {11, true, {"__RSP__[\"a\"] x"},
       "ERROR: CODE=6170 DESP=Trade(Q100:query).Node[4].OutArg[0] format incorrect\n"
       "ERROR: CODE=6351 DESP=Trade(Q100:query).Node[4].Type[11] DebugMode Error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    Node* node = AddDebugNode(c.type);
    Debug(node, 1, "", {});
    OutArgs(node, c.outArgs);
    // Takes back the helper's jump, so that all eight Logic values are 0.
    if (!c.logic) Jump(node, 1, 0);
    EXPECT_EQ(0, WriteStep());
    EXPECT_EQ(c.messages, messages_);
  }
}

TEST_F(DebugNodesTest, AFailedWriteInAListCallPrintsItsDebugModeLine) {
  // The failed write adds no line of its own, so 6339 stands alone. It belongs to Type 1; Types 7,
  // 8 and 11 would print 6351.
  Debug(AddDebugNode(1), 0, "", {});
  faults_.failWriteAt = 8;  // the head of node 4, after nodes 1 and 3
  EXPECT_EQ(0, WriteStep());
  EXPECT_EQ("ERROR: CODE=6339 DESP=Trade(Q100:query).Node[4].Type[1] DebugMode Error\n",
            messages_);
}

}  // namespace
}  // namespace zemc
