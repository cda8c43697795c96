#include "model/jump_rules.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

// A debug stub's function is written with the jump chain of a call, but
// its canned result only ever takes the jumps of 0 and 1.
TEST(JumpRulesTest, ADebugStubWritesEveryJumpAndTakesTwo) {
  for (const uint32_t type : {kPlaceholderNode, kComponentCallNode,
                              kListCallNode, kArgCallNode}) {
    Node stub{};
    stub.Type = type;
    stub.IsDebug = 1;
    EXPECT_EQ(0xFFu, WrittenJumpCodes(stub)) << type;
    EXPECT_EQ(0x3u, TakenJumpCodes(stub)) << type;
    EXPECT_EQ(0x3u, LinkCodesOf(stub)) << type;
  }
}

TEST(JumpRulesTest, OnlyARealExceptionDefaultInstallsItsHandler) {
  Node node{};
  node.Type = kExceptionDefaultNode;
  EXPECT_TRUE(InstallsHandler(node));
  EXPECT_EQ(0x3u, LinkCodesOf(node));  // RET1 jumps, RET0 is the handler
  EXPECT_EQ(0x2u, WrittenJumpCodes(node));
  node.IsDebug = 1;
  EXPECT_FALSE(InstallsHandler(node));
}

}  // namespace
}  // namespace zemc
