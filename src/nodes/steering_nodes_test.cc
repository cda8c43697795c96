// Entry, exit, inline and exception-default nodes.
#include "nodes/node_test_fixture.h"

namespace zemc {
namespace {

using FlowNodesTest = NodeTableFixture;

// Node 2 delegates failures to the inline node 5, which is therefore the
// handler and clears the delegation first. Without a false exit and a
// target of code 0 the inline node falls back on the plain failure target.
constexpr char kDelegationAndHandler[] = R"py(
'''
这是由编译器自动产生(Q100交易)的步骤1节点1函数
METHOD: TQ100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__)
功  能：start
类  型：2
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE1(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 start");
    return TQ100_STEP1_NODE2;
'''
这是由编译器自动产生(Q100交易)的步骤1节点2函数
METHOD: TQ100_STEP1_NODE2(__REQ__,__RSP__,__SND__,__RCV__)
功  能：delegate
类  型：6
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE2(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 delegate");
    ZEMC_Builtin_SetDefaultExceptNode(TQ100_STEP1_NODE5);
    ZEMLoggerTrace("将默认异常委托到 TQ100_STEP1_NODE5 节点");

    return TQ100_STEP1_NODE3;

'''
这是由编译器自动产生(Q100交易)的步骤1节点3函数
METHOD: TQ100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__)
功  能：done
类  型：3
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE3(__REQ__,__RSP__,__SND__,__RCV__):
    ZEMLoggerDebug("节点功能 done");
    return True;

'''
这是由编译器自动产生(Q100交易)的步骤1节点5函数
METHOD: TQ100_STEP1_NODE5(__REQ__,__RSP__,__SND__,__RCV__)
功  能：check amount
类  型：5
时间戳：YYYY-MM-DD hh:mm:ss.mmm
'''
def TQ100_STEP1_NODE5(__REQ__,__RSP__,__SND__,__RCV__):
    try:
        ZEMLoggerDebug("节点功能 check amount");

        ZEMC_Builtin_SetDefaultExceptNode(None);

        _Result_ = INLINE_CheckAmount(__REQ__,__RSP__);

        if(type(_Result_) is int): 
            ZEMLoggerTrace("逻辑返回值="+str(_Result_));
            if(_Result_ > 0):
                return TQ100_STEP1_NODE3;
            else:
                return ZEMC_Builtin_GetDefaultExceptNode(None);
        elif(type(_Result_) is bool):
            ZEMLoggerTrace("逻辑返回值="+str(_Result_));
            if(_Result_ == True):
                return TQ100_STEP1_NODE3;
            else:
                return ZEMC_Builtin_GetDefaultExceptNode(None);
        else:
            ZEMLoggerTrace("内嵌函数必须返回布尔值");
            return ZEMC_Builtin_GetDefaultExceptNode(None);
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return ZEMC_Builtin_GetDefaultExceptNode(None);
)py";

// Covers three node types in one step and compares the whole script, so a change to any literal
// the writer emits for them has to be made in the expected text too. Timestamps appear there as a
// fixed placeholder, which keeps the result independent of the clock.
TEST_F(FlowNodesTest, DelegationHandlerAndInlineNode) {
  Jump(Add(1, 2, "start"), 1, 2);
  Node* delegate = Add(2, 6, "delegate");
  // For a type 6 node, code 0 names the handler passed to SetDefaultExceptNode (node 5), while
  // code 1 names the node returned as the next step (node 3).
  Jump(delegate, 0, 5);
  Jump(delegate, 1, 3);
  Add(3, 3, "done");
  Node* inline_node = Add(5, 5, "check amount");
  // Method supplies the name after INLINE_ in the generated call; the description "check amount"
  // goes only into the comment and the log line.
  inline_node->Method = Text("CheckAmount");
  // With code 1 alone, just a positive int or True leads to node 3. Zero, a negative int, False, a
  // result of another type and an exception all return ZEMC_Builtin_GetDefaultExceptNode(None).
  Jump(inline_node, 1, 3);

  ASSERT_EQ(1, WriteStep());
  zemc_test::ExpectSameText(kDelegationAndHandler, script_, "step nodes");
}

// The inline node continues at the target of code 0 when there is one,
// also after an exception; a null method is written as empty.
TEST_F(FlowNodesTest, InlineNodeFalseBranchNamesTheTargetOfCode0) {
  Add(1, 2, "start");
  // A type 4 node is present, yet the branches expected below name node 6: the inline node's own
  // code 0 target takes precedence.
  Add(7, 4, "failed");
  Node* node = Add(5, 5, "check");
  // Jumps refer to nodes by Id, so 6 and 3 can be named before they are added. The code picks the
  // branch, not the order of the Jump calls.
  Jump(node, 0, 6);
  Jump(node, 1, 3);
  Add(3, 3, "done");
  Add(6, 3, "other");

  ASSERT_EQ(1, WriteStep());
  EXPECT_NE(std::string::npos,
            script_.find("        _Result_ = INLINE_(__REQ__,__RSP__);\n\n"));
  // Traced for an int result: 1 returns node 3, while 0 or -1 returns node 6.
  EXPECT_NE(std::string::npos, script_.find(R"(            if(_Result_ > 0):
                return TQ100_STEP1_NODE3;
            else:
                return TQ100_STEP1_NODE6;
)"));
  EXPECT_NE(std::string::npos, script_.find(R"(            ZEMLoggerTrace("内嵌函数必须返回布尔值");
            return TQ100_STEP1_NODE6;
    except Exception,PyExcp:
        ZEMC_Builtin_SetGlobalError("E","ZEMC0E001",str(PyExcp));
        ZEMLoggerDebug(str(PyExcp));
        return TQ100_STEP1_NODE6;
)"));
  // No type 6 node delegates to node 5 here, so it is not a handler and has no delegation to
  // clear.
  EXPECT_EQ(std::string::npos, script_.find("SetDefaultExceptNode(None)"));
}

TEST_F(FlowNodesTest, EntryNodeWithoutTargetOfCode1EndsTheStep) {
  Node* entry = Add(1, 2, "start");
  Jump(entry, 0, 2);  // other codes are never looked at
  Jump(entry, 2, 2);
  Add(2, 3, "done");

  // A missing code 1 target is no error for an entry node: the step is still written and the
  // function returns False.
  ASSERT_EQ(1, WriteStep());
  // The closing ''' opens the next node's comment, which pins return False as the last statement
  // of the entry function.
  EXPECT_NE(std::string::npos,
            script_.find("    ZEMLoggerDebug(\"节点功能 start\");\n"
                         "    return False;\n\n'''"));
}

// Checks made before anything of the node is written (Type 6), or after
// its comment and head (Type 5).
TEST_F(FlowNodesTest, MissingLogicIsRefused) {
  // One refused node: its type, its jumps as (code, target) pairs, the full expected output, and
  // how far writing got. Targets 40 and 2000 match no added node, and those jumps are reported as
  // NO Logic for their code, just like an absent one.
  struct Case {
    uint32_t type;
    std::vector<std::pair<uint32_t, uint32_t>> jumps;
    const char* message;
    bool headWritten;
  } cases[] = {
      {5, {}, "ERROR: CODE=4277 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic Exist\n", true},
      {5, {{0, 3}, {1, 40}}, "ERROR: CODE=4283 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic[1]\n", true},
      {6, {}, "ERROR: CODE=4400 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic Exist\n", false},
      {6, {{0, 3}}, "ERROR: CODE=4406 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic[1]\n", false},
      {6, {{1, 3}, {0, 2000}}, "ERROR: CODE=4412 DESP=Trade(Q100:query).Step[1].Node[4] NO Logic[0]\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The table outlives a single round of the loop, so a default left by one case must not reach
    // the next.
    table_->ExceptionDefault = nullptr;
    Add(1, 2, "start");
    Add(3, 3, "done");
    Node* node = Add(4, c.type, "refused");
    for (auto [code, target] : c.jumps) Jump(node, code, target);
    EXPECT_EQ(0, WriteStep());
    // Equality rather than a search: the refusal has to print this one line and nothing else.
    EXPECT_EQ(c.message, messages_);
    const std::string head =
        "def TQ100_STEP1_NODE4(__REQ__,__RSP__,__SND__,__RCV__):\n    try:\n"
        "        ZEMLoggerDebug(\"节点功能 refused\");\n\n";
    if (c.headWritten) {
      // Matching the tail proves that nothing follows the head, so the function stays cut off
      // inside its try block.
      EXPECT_EQ(head, script_.substr(script_.size() - head.size()));
    } else {
      // Searching for the bare name also rules out the node's comment, whose METHOD line would
      // contain it.
      EXPECT_EQ(std::string::npos, script_.find("NODE4"));
    }
  }
}

}  // namespace
}  // namespace zemc
