/*
 * Checks the details against small projects put together in memory. Each fixture test adds steps
 * and nodes to the fixture's trade, then draws it with BuildTradeDiagram and passes the diagram to
 * DiagramDetails along with the project's functions. Fields flattens a record's fields into
 * strings, so that one comparison covers their names, values and order. SourceLines is tested on
 * its own with a table of texts.
 */
#include "flowchart/node_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/model_builder.h"

namespace zemc_test {
namespace {

using zemc::BoxDetails;
using zemc::DetailField;

// A field as "Name: line | line".
std::vector<std::string> Fields(const BoxDetails& details) {
  // A field without lines ends at its colon, as "InArgs:". A list of one member looks just like a
  // single value here, and links don't show at all, so those need checks of their own.
  std::vector<std::string> fields;
  for (const DetailField& field : details.fields) {
    std::string text = field.name + ":";
    for (size_t i = 0; i < field.lines.size(); ++i) {
      text += (i == 0 ? " " : " | ") + field.lines[i];
    }
    fields.push_back(text);
  }
  return fields;
}

class NodeDetailsTest : public ::testing::Test {
 protected:
  // Each object is added to its parent, so the project comes first, then the segment, then the
  // trade.
  NodeDetailsTest() : build_(pool_) {
    project_ = build_.NewProject();
    segment_ = build_.AddSegment(project_, "SEG", "segment");
    trade_ = build_.AddTrade(segment_, "W200", "withdrawal");
  }

  // The array doesn't carry its length: whoever stores it in a node must set the matching count as
  // well.
  char** Texts(std::vector<const char*> texts) {
    char** array = pool_.NewArray<char*>(static_cast<uint32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) array[i] = build_.Text(texts[i]);
    return array;
  }

  // Declared before build_, which is constructed with it; members are initialized in the order of
  // their declaration.
  BlockPool pool_;
  ModelBuilder build_;
  Project* project_ = nullptr;
  Segment* segment_ = nullptr;
  Trade* trade_ = nullptr;
};

// A True or False naming no step of the trade says so; only 0 ends it.
TEST_F(NodeDetailsTest, AJumpToAMissingStepIsNoEndOfTheTrade) {
  // True is 0 and False is 9, while the trade has only step 1: one jump ends the trade and the
  // other finds nothing.
  build_.AddRefStep(trade_, 1, "lost", 0, 9, "bankpkg", "CheckAccount");
  const zemc::Diagram diagram = zemc::BuildTradeDiagram(*trade_, 1);
  const std::vector<BoxDetails> all =
      zemc::DiagramDetails(diagram, zemc::InlineFunctionsOf(*project_));
  // Fatal, because all[0] is read next.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ((std::vector<std::string>{
                "Id: 1", "Description: lost", "RefImpl: bankpkg.CheckAccount",
                "True: end of the trade", "False: Step 9 (no such step)"}),
            Fields(all[0]));
}

// Every field of a node, its jumps with the nodes they reach, its debug
// section, and the decoded Python of the inline function it calls: the
// first of that name in the document, the one the script runs.
TEST_F(NodeDetailsTest, NodesStepsAndFunctions) {
  // "校验" in GBK.
  build_.AddFunction(segment_, "Check", "first",
                     "def INLINE_Check(r):\r\n    # \xD0\xA3\xD1\xE9\n\n"
                     "    return 1\n");
  // A second function of the same name in a later segment; its Python must not appear in the
  // result.
  Segment* later = build_.AddSegment(project_, "LATER", "");
  build_.AddFunction(later, "Check", "second", "def INLINE_Check(r): pass");
  // Its True names step 2, which is added only afterwards.
  build_.AddRefStep(trade_, 1, "check", 2, 0, "bankpkg", "CheckAccount");
  Step* work = build_.AddNodeStep(trade_, 2, "work", 0, 0);
  build_.AddNode(work, 1, zemc::kEntryNode, "start", 3);
  // The last argument becomes the target of code 1, so this node shows "RET1" leading to node 4.
  Node* inline_call = build_.AddNode(work, 3, zemc::kInlineNode, "check", 4);
  inline_call->Method = build_.Text("Check");
  // No node of the step has the number 77, so code 0 shows the "no such node" text.
  inline_call->Logic[0] = 77;
  Node* call = build_.AddNode(work, 4, zemc::kComponentCallNode, "debit", 5);
  call->Module = build_.Text("bankpkg");
  call->Method = build_.Text("Debit");
  call->InArgs = Texts({"__REQ__[\"a\"]", "2"});
  call->InArgCount = 2;
  // Turning this on is what brings out the three debug rows expected below.
  call->IsDebug = 1;
  call->DebugResult = 1;
  call->DebugReturn = build_.Text("[1]");
  call->DebugCodes = Texts({"x = 1"});
  call->DebugCodeCount = 1;
  build_.AddNode(work, 5, zemc::kTrueExitNode, "ok", 0);
  // Calls a function that neither segment defines.
  Node* missing = build_.AddNode(work, 6, zemc::kInlineNode, "nowhere", 0);
  missing->Method = build_.Text("Nowhere");

  const zemc::Diagram diagram = zemc::BuildTradeDiagram(*trade_, 1);
  const std::vector<BoxDetails> all =
      zemc::DiagramDetails(diagram, zemc::InlineFunctionsOf(*project_));
  ASSERT_EQ(7u, all.size());  // the two steps and the five nodes

  // Frames come before boxes, so step 2 is first although step 1 was added before it. Then come
  // step 1's box and the nodes 1, 3, 4, 5 and 6 at places 2 to 6.
  const BoxDetails& frame = all[0];
  EXPECT_EQ("t1_s2", frame.id);
  EXPECT_EQ("Step 2 work", frame.title);
  EXPECT_EQ((std::vector<std::string>{"Id: 2", "Description: work",
                                      "True: end of the trade"}),
            Fields(frame));
  // This step refers to no component.
  EXPECT_EQ("", frame.component);

  const BoxDetails& step = all[1];
  EXPECT_EQ("t1_s1", step.id);
  EXPECT_EQ("Step 1 check", step.title);
  EXPECT_EQ((std::vector<std::string>{
                "Id: 1", "Description: check", "RefImpl: bankpkg.CheckAccount",
                "True: Step 2", "False: end of the trade"}),
            Fields(step));
  EXPECT_EQ("bankpkg", step.componentModule);
  EXPECT_EQ("CheckAccount", step.component);

  const BoxDetails& check = all[3];
  EXPECT_EQ("t1_s2_n3", check.id);
  // Empty lists keep their rows, while codes without a target are left out of Logic.
  EXPECT_EQ(
      (std::vector<std::string>{
          "Id: 3", "Description: check", "Type: 5 (inline call)",
          "Target: Check", "InArgs:", "OutArgs:",
          "Logic: RET0 \xE2\x86\x92 77 (no such node) | RET1 \xE2\x86\x92 "
          "4 debit",
          "IsDebug: 0"}),
      Fields(check));
  EXPECT_EQ("Check", check.function);
  EXPECT_TRUE(check.defined);
  // The source mixes "\r\n" and "\n": both split lines, the blank line stays as "", and the last
  // line end adds no entry. The GBK comment comes out as UTF-8.
  EXPECT_EQ((std::vector<std::string>{
                "def INLINE_Check(r):", "    # \xE6\xA0\xA1\xE9\xAA\x8C", "",
                "    return 1"}),
            check.code);
  EXPECT_EQ("", check.component);

  const BoxDetails& debit = all[4];
  EXPECT_EQ((std::vector<std::string>{
                "Id: 4", "Description: debit", "Type: 7 (component call)",
                "Target: bankpkg.Debit", "InArgs: __REQ__[\"a\"] | 2",
                "OutArgs:", "Logic: RET1 \xE2\x86\x92 5 ok", "IsDebug: 1",
                "Debug Result: 1", "Debug Return: [1]", "Debug Codes: x = 1"}),
            Fields(debit));
  // Fields 3 and 4 are Target and InArgs; the flattened text can't show which of them is a list.
  EXPECT_TRUE(debit.fields[4].list);
  EXPECT_FALSE(debit.fields[3].list);
  EXPECT_EQ("bankpkg", debit.componentModule);
  EXPECT_EQ("Debit", debit.component);
  EXPECT_EQ("", debit.function);

  const BoxDetails& nowhere = all[6];
  // The name survives even though nothing defines it, so the page can still say what the node
  // calls.
  EXPECT_EQ("Nowhere", nowhere.function);
  EXPECT_FALSE(nowhere.defined);
  EXPECT_TRUE(nowhere.code.empty());
}

// Covers an empty text, a last line with and without its end, both kinds of line end, leading
// blank lines, and a '\r' inside a line, which is kept.
TEST(SourceLinesTest, LinesWithoutTheirEnds) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\n\nb", {"", "", "b"}},
      {"a\rb", {"a\rb"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.lines, zemc::SourceLines(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace zemc_test
