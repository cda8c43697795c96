/*
 * Runs tables of argument texts through the two out-argument checks and compares the returned
 * code, where 0 means accepted. Both checks stop at the first broken rule, so a row's code also
 * pins the order of the rules.
 */
#include <gtest/gtest.h>

#include "nodes/node_emitter.h"

namespace zemc {
namespace {

struct CheckCase {
  // May be null, which both checks treat like an empty text.
  const char* text;
  uint32_t result;
};

TEST(CheckOutArgTargetTest, RulesInOrder) {
  const CheckCase cases[] = {
      {"__RSP__[\"bal\"]", 0},
      {"__REQ__[\"a\"][\"b\"]", 0},
      {" \t\r\n__RSP__[\"bal\"] \n", 0},
      {"__RSP__[\"[\"]]", 0},  // brackets in quotes count like any others
      {"__RSP__[__REQ__[\"k\"]]", 0},
      // GBK characters whose second byte is ']', '[' or '"' (0x81 0x5D,
      // 0x81 0x5B, 0x81 0x22) are no brackets or quotes.
      {"__RSP__[\"\x81\x5D\"]", 0},
      {"__RSP__[\"\x81\x5B\x81\x22\"]", 0},
      {nullptr, 4505},
      {"", 4505},
      {" \t\r\n", 4505},
      {"bal", 4510},
      {"x__RSP__[\"bal\"]", 4510},
      {"__RSP__.bal", 4514},
      {"__RSP__ [\"bal\"]", 4514},
      {"__rsp__[\"bal\"]", 4514},
      {"__RSP__[\"bal\"", 4541},
      {"__RSP__[\"a\"]]", 4541},
      {"__RSP__[\"bal]", 4545},
      {"__RSP__[\"bal\"] x", 4556},
      {"__RSP__[\"bal\"].y", 4556},
      {"__RSP__[\"a\"]\x81\x5D", 4556},
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(c.result, CheckOutArgTarget(c.text))
        << (c.text != nullptr ? c.text : "(null)");
  }
}

// Unlike the target check, quotes are tested before bracket balance, and a closing bracket or
// quote must exist before either. So `[balance` gives 4624 although its bracket is open, while
// `k["a"`, with two quotes but one `[` and no `]`, gets as far as 4636.
TEST(CheckOutArgKeyTest, RulesInOrder) {
  const CheckCase cases[] = {
      {"\"balance\"", 0},
      {"  \"balance\"\t", 0},
      {"keys[1]", 0},
      {"__REQ__[\"k\"]", 0},
      {"\"\x81\x5D\"", 0},
      {"k[\"\x81\x5B\"]", 0},
      {nullptr, 4590},
      {"", 4590},
      {" \r\n\t", 4590},
      {"balance", 4624},
      {"[balance", 4624},
      {"\"bal", 4628},
      {"\"a\"\"", 4628},
      {"k[\"a\"", 4636},
      {"k]\"a\"", 4636},
      {"\"a\" b", 4647},
      {"k[1] + 1", 4647},
      {"\"a\"\x81\x22", 4647},
  };
  // EXPECT_EQ does not end the test, so one run reports each mismatching row.
  for (const CheckCase& c : cases) {
    EXPECT_EQ(c.result, CheckOutArgKey(c.text))
        << (c.text != nullptr ? c.text : "(null)");
  }
}

}  // namespace
}  // namespace zemc
