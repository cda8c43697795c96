/*
 * Checks how a node list is read by feeding it small XML documents and comparing the table, the
 * import list and the printed lines with what is expected. Most tests build a whole project and
 * look at the nodes of step 1, where a failed node normally leaves the build successful and shows
 * up as extra lines and a shorter table. The tests at the end call ReadNodeList directly, so that
 * they can pick the compiler kind and make a chosen allocation fail. Expected lines are compared
 * as whole output, so a changed order or an added line fails a test as well.
 */
#include "nodes/node_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/reader_test_support.h"
#include "xml/navigation.h"

namespace zemc_test {
namespace {

using zemc::ImportEntry;
using zemc::Node;
using zemc::NodeAt;
using zemc::NodeTable;

// Keeps the given order, which matters to the tests: roles, replaced Ids and the end of the list
// all depend on document order.
std::string NodesOf(const std::vector<NodeXml>& nodes) {
  std::string text;
  for (const NodeXml& node : nodes) text += node.Text();
  return text;
}

// The output of a successful project with the failure put in after its first two lines. The node's
// own lines come first, then the line ReadNodeList prints for the node, and the usual lines go on
// after them because the failure is tolerated.
std::vector<std::string> NodeFailure(const std::vector<std::string>& lines) {
  std::vector<std::string> all = StepsProjectOk();
  std::vector<std::string> failure = lines;
  failure.push_back(
      "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed");
  all.insert(all.begin() + 2, failure.begin(), failure.end());
  return all;
}

// Id 1023 is refused before anything is stored, so the three nodes before it stay and Id 8, though
// valid, is not reached. Ids 1022 and 7 stand out of order to show that the slot depends on the Id
// and not on the position.
TEST(NodeListTest, IdsUpTo1022AreStoredAndAFailedNodeEndsTheList) {
  ModelBuild build(ProjectWithNodes(
      NodesOf({MakeNode(0, 3), MakeNode(1022, 4), MakeNode(7, 1, "m.f"),
               MakeNode(1023, 3), MakeNode(8, 3)})));
  ASSERT_EQ(1, build.result());
  EXPECT_EQ(Lines(NodeFailure(
                {"ERROR: CODE=1743 DESP=Node Id(1023) out of Range(1~1023)"})),
            build.out());
  NodeTable* table = StepNodes(build, 1);
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(1u, table->Ready);
  EXPECT_EQ(9u, table->NodeTotal) << "kept, not compared";
  // Count goes up after a node is stored, so it is 3 here, while NodeTotal is the number the
  // document states.
  EXPECT_EQ(3u, table->Count);
  for (uint32_t id : {0u, 1022u, 7u}) {
    Node* node = NodeAt(table, id);
    ASSERT_NE(nullptr, node) << id;
    EXPECT_EQ(id, node->Id);
    EXPECT_EQ(1u, node->Present);
  }
  EXPECT_EQ(nullptr, NodeAt(table, 8))
      << "nodes after the failure are not read";
  EXPECT_EQ(nullptr, NodeAt(table, 1023));
  EXPECT_LE(table->SlotCount, zemc::kNodeSlots);
  // Id 0 asks for 1 slot. Id 1022 then asks for 1023, which is more than doubling would give, so
  // the array grows to the needed size at once.
  EXPECT_GE(table->SlotCount, 1023u);
}

// The slots double as Ids rise: Id 1 makes 2 slots, Id 2 makes 4, Id 4 makes 8, and Id 32 makes
// 64, which holds Id 40. The upper bound of 82 is twice the 41 slots needed.
TEST(NodeListTest, SlotsGrowWithTheHighestId) {
  std::vector<NodeXml> nodes;
  for (uint32_t id = 1; id <= 40; ++id) nodes.push_back(MakeNode(id, 3));
  ModelBuild build(ProjectWithNodes(NodesOf(nodes)));
  ASSERT_EQ(1, build.result()) << build.out();
  NodeTable* table = StepNodes(build, 1);
  EXPECT_EQ(40u, table->Count);
  EXPECT_GE(table->SlotCount, 41u);
  EXPECT_LE(table->SlotCount, 82u) << "sized to the Ids it holds";
  for (uint32_t id = 1; id <= 40; ++id) {
    ASSERT_NE(nullptr, NodeAt(table, id));
    EXPECT_EQ(id, NodeAt(table, id)->Id);
  }
  // Ids 0 and 41 fall on slots that exist but hold no node, and 5000 lies past the end of the
  // array. Lookups must give null in both situations.
  EXPECT_EQ(nullptr, NodeAt(table, 0));
  EXPECT_EQ(nullptr, NodeAt(table, 41));
  EXPECT_EQ(nullptr, NodeAt(table, 5000));
}

// A role is claimed when a node is read and is not given up when its slot is taken. The second
// node has Type 3, which claims no role; a second Type 2 would end the list instead.
TEST(NodeListTest, SameIdReplacesTheSlotButKeepsTheRoles) {
  NodeXml second = MakeNode(1, 3);
  second.desp = Element("Desp", "replacement");
  ModelBuild build(ProjectWithNodes(NodesOf({MakeNode(1, 2), second})));
  ASSERT_EQ(1, build.result()) << build.out();
  NodeTable* table = StepNodes(build, 1);
  // Both nodes were read successfully, so both are counted although they share one slot.
  EXPECT_EQ(2u, table->Count);
  ASSERT_NE(nullptr, NodeAt(table, 1));
  EXPECT_STREQ("replacement", NodeAt(table, 1)->Desp);
  ASSERT_NE(nullptr, table->Entry);
  EXPECT_EQ(2u, table->Entry->Type) << "the replaced node stays the entry";
}

// Two nodes of Type 4 are allowed, unlike two of Type 2 or Type 6. The first in the document, Id
// 4, becomes the false exit and Id 5 is an ordinary entry in the table.
TEST(NodeListTest, RolesOfFlowNodes) {
  NodeXml false1 = MakeNode(4, 4);
  NodeXml false2 = MakeNode(5, 4);
  ModelBuild build(ProjectWithNodes(
      NodesOf({MakeNode(1, 2), MakeNode(6, 6), false1, false2})));
  ASSERT_EQ(1, build.result()) << build.out();
  NodeTable* table = StepNodes(build, 1);
  EXPECT_EQ(NodeAt(table, 1), table->Entry);
  EXPECT_EQ(NodeAt(table, 6), table->ExceptionDefault);
  EXPECT_EQ(NodeAt(table, 4), table->FalseExit);
}

// The role is claimed before the slot is filled, so the refused node with Id 3 can't be found in
// the table. Id 4 is missing for another reason: the list ended before it.
TEST(NodeListTest, SecondEntryFailsAndTheFirstStays) {
  ModelBuild build(ProjectWithNodes(NodesOf(
      {MakeNode(1, 2), MakeNode(2, 3), MakeNode(3, 2), MakeNode(4, 3)})));
  ASSERT_EQ(1, build.result());
  EXPECT_EQ(
      Lines(NodeFailure({"ERROR: CODE=1875 DESP=Multi-Entry not allowed"})),
      build.out());
  NodeTable* table = StepNodes(build, 1);
  EXPECT_EQ(2u, table->Count);
  EXPECT_EQ(NodeAt(table, 1), table->Entry);
  EXPECT_NE(nullptr, NodeAt(table, 2));
  EXPECT_EQ(nullptr, NodeAt(table, 3));
  EXPECT_EQ(nullptr, NodeAt(table, 4));
}

TEST(NodeTest, DespKeepsTheTextAfterTheFirstAtSign) {
  struct {
    const char* desp;
    const char* kept;
  } cases[] = {
      {"N1@Check balance", "Check balance"},
      {"a@b@c", "b@c"},
      {"Check balance", "Check balance"},
      {"@", ""},
      {"", ""},
      // 0x9140 is one GBK character whose second byte is 0x40: no at sign.
      {"\x91\x40\x91\x40", "\x91\x40\x91\x40"},
      {"\x91\x40N1@\x91\x40", "\x91\x40"},
  };
  // In the last case the first 0x40 belongs to a two-byte character and is passed over. The text
  // is cut at the separate at sign after "N1", which leaves the final character whole. A plain
  // byte search would cut inside the first character.
  for (const auto& c : cases) {
    NodeXml node = MakeNode(1, 3);
    node.desp = Element("Desp", c.desp);
    ModelBuild build(ProjectWithNodes(node.Text()));
    ASSERT_EQ(1, build.result()) << build.out();
    EXPECT_STREQ(c.kept, NodeAt(StepNodes(build, 1), 1)->Desp) << c.desp;
  }
}

// Type 8 is neither a flow type nor a call type, yet its Target is split and registered like that
// of Type 1. A Target without a module still sets HasTarget but has nothing to import.
TEST(NodeTest, TargetIsSplitAndRegisteredByType) {
  struct {
    uint32_t type;
    const char* target;
    uint32_t hasTarget;
    const char* module;
    const char* method;
    int isEntry;  // -1: nothing registered
  } cases[] = {
      {1, "acct.debit", 1, "acct", "debit", 0},
      {7, "acct.debit", 1, "acct", "debit", 1},
      {8, "acct.debit", 1, "acct", "debit", 0},
      {11, "a.b_c", 1, "a", "b_c", 0},
      {1, "debit", 1, nullptr, "debit", -1},
      {2, "acct.debit", 0, nullptr, nullptr, -1},
      {3, "acct.debit", 0, nullptr, nullptr, -1},
      {4, "acct.debit", 0, nullptr, nullptr, -1},
      {6, "acct.debit", 0, nullptr, nullptr, -1},
      // An inline node keeps the name of the function it calls.
      {5, "Hello", 0, nullptr, "Hello", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.target);
    ModelBuild build(ProjectWithNodes(MakeNode(1, c.type, c.target).Text()));
    ASSERT_EQ(1, build.result()) << build.out();
    Node* node = NodeAt(StepNodes(build, 1), 1);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(c.type, node->Type);
    EXPECT_EQ(c.hasTarget, node->HasTarget);
    if (c.module == nullptr) {
      EXPECT_EQ(nullptr, node->Module);
    } else {
      EXPECT_STREQ(c.module, node->Module);
    }
    if (c.method == nullptr) {
      EXPECT_EQ(nullptr, node->Method);
    } else {
      EXPECT_STREQ(c.method, node->Method);
    }
    std::vector<ImportEntry*> imports = Imports(OnlyTrade(build)->NodeImports);
    if (c.isEntry < 0) {
      EXPECT_TRUE(imports.empty());
      continue;
    }
    ASSERT_EQ(1u, imports.size());
    EXPECT_EQ(static_cast<uint32_t>(c.isEntry), imports[0]->IsEntry);
    // These compare addresses, not texts: the import entry shares the strings of the node that
    // registered it, so changing one in place would change the other.
    EXPECT_EQ(node->Module, imports[0]->Module);
    EXPECT_EQ(node->Method, imports[0]->Method);
    // Imports made by nodes go to the trade's NodeImports and must not appear among its
    // StepImports.
    EXPECT_EQ(nullptr, OnlyTrade(build)->StepImports);
  }
}

// The script makes Python names of a calling node's Target: the module
// and a plain import's method stand alone ("from %s import %s as %s_%s",
// a bare call), a component entry's method and an inline function's name
// only behind a prefix. A Target that cannot give them fails the whole
// step, since its script could never be loaded.
TEST(NodeTest, TargetThatCannotFormItsNamesFailsTheStep) {
  // Without a module, the method is checked for the call types 1, 7 and 11 alone, which is why
  // "print" passes for Type 8 and "exec" fails for Type 7. With a module, Type 7 needs no more
  // than a valid name part, so "acct.1st" passes there and fails for Type 11. Types 2 and 3 take
  // any text because they keep no Target.
  struct {
    uint32_t type;
    const char* target;
    bool accepted;
  } cases[] = {
      {11, "acct.debit", true},
      {11, "a.b.c", false},
      {11, "acct-x.debit", false},
      {11, "acct.de bit", false},
      {1, "acct.\xb2\xe9\xd5\xcb", false},
      {11, "if.debit", false},
      {1, "acct.print", false},
      {7, "acct.print", true},
      {7, "acct.1st", true},
      {11, "acct.1st", false},
      {7, "1acct.entry", false},
      {1, ".debit", false},
      {11, "debit", true},
      {7, "exec", false},
      {11, "", true},      // the writer reports the missing method
      {11, "acct.", true},  // likewise
      {8, "acct.", false},  // nothing would report its "import  as acct_"
      {8, "print", true},   // a placeholder without import calls nothing
      {5, "Hello", true},
      {5, "3rd", true},
      {5, "my.Hello", false},
      {5, "\xb2\xe9", false},
      {3, "any-thing.at all", true},
      {2, "a.b.c", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.target);
    ModelBuild build(ProjectWithNodes(MakeNode(1, c.type, c.target).Text()));
    // A refused name makes ReadNodeList return 0, so the build fails. Most other node faults are
    // tolerated and leave the result at 1.
    EXPECT_EQ(c.accepted ? 1 : 0, build.result()) << build.out();
    EXPECT_EQ(c.accepted,
              build.out().find("cannot form a Python name") == std::string::npos)
        << build.out();
  }
}

// One entry per module and method in a trade, across its steps; the first
// registration keeps its flag.
TEST(NodeTest, ImportsAreRegisteredOncePerTrade) {
  // Step 1 registers acct.debit as a plain import, and the Type 7 node that follows finds the pair
  // and leaves its flag at 0. For pkg.entry the order is reversed: Type 7 comes first, so the flag
  // stays 1 when step 2 uses it with Type 1.
  std::string step1 = StepXml(
      "1", NodesOf({MakeNode(1, 1, "acct.debit"), MakeNode(2, 7, "acct.debit"),
                    MakeNode(3, 7, "pkg.entry")}));
  std::string step2 = StepXml("2", NodesOf({MakeNode(1, 1, "pkg.entry"),
                                            MakeNode(2, 1, "acct.credit")}));
  ModelBuild build(ProjectWithSteps(step1 + step2, "2"));
  ASSERT_EQ(1, build.result()) << build.out();
  std::vector<ImportEntry*> imports = Imports(OnlyTrade(build)->NodeImports);
  // New entries go to the head of the list, so it reads backwards: credit was registered last and
  // debit first.
  ASSERT_EQ(3u, imports.size());
  EXPECT_STREQ("credit", imports[0]->Method);
  EXPECT_EQ(0u, imports[0]->IsEntry);
  EXPECT_STREQ("entry", imports[1]->Method);
  EXPECT_EQ(1u, imports[1]->IsEntry);
  EXPECT_STREQ("debit", imports[2]->Method);
  EXPECT_EQ(0u, imports[2]->IsEntry);
}

// Level and Style are signed and stored without a range check, so a negative Level has to survive.
TEST(NodeTest, ValuesAreKept) {
  NodeXml xml = MakeNode(3, 1, "m.f");
  xml.level = Element("Level", "-4");
  xml.style = Element("Style", "12");
  ModelBuild build(ProjectWithNodes(xml.Text()));
  ASSERT_EQ(1, build.result()) << build.out();
  Node* node = NodeAt(StepNodes(build, 1), 3);
  EXPECT_EQ(-4, node->Level);
  EXPECT_EQ(12, node->Style);
  EXPECT_STREQ("node", node->Desp);
}

// Reading stops once Total texts are taken, so the third input is ignored and is no error. Spaces
// around a text are dropped. Output texts keep their entities, and an empty Arg gives an empty
// text rather than null.
TEST(NodeTest, ArgumentsAreCountedAndOnlyInputsDecoded) {
  NodeXml xml = MakeNode(1, 1, "m.f");
  xml.inArgs =
      "<InArgs><Total>2</Total><Arg> a &lt; b </Arg><Arg>x&gt;&gt;y</Arg>"
      "<Arg>third</Arg></InArgs>";
  xml.outArgs =
      "<OutArgs><Total>2</Total><Arg>a &lt; b</Arg><Arg></Arg></OutArgs>";
  ModelBuild build(ProjectWithNodes(xml.Text()));
  ASSERT_EQ(1, build.result()) << build.out();
  Node* node = NodeAt(StepNodes(build, 1), 1);
  ASSERT_EQ(2u, node->InArgCount);
  EXPECT_STREQ("a < b", node->InArgs[0]);
  EXPECT_STREQ("x>>y", node->InArgs[1]);
  ASSERT_EQ(2u, node->OutArgCount);
  EXPECT_STREQ("a &lt; b", node->OutArgs[0]);
  EXPECT_STREQ("", node->OutArgs[1]);
}

// Writes the index of an argument as its text, so a test can check the order as well as the
// number. The total is a string so that it can be empty or negative.
std::string ArgSection(const std::string& name, const std::string& total,
                       uint32_t args) {
  std::string text = "<" + name + "><Total>" + total + "</Total>";
  for (uint32_t i = 0; i < args; ++i) text += Element("Arg", std::to_string(i));
  return text + "</" + name + ">";
}

// A Total below the number of Args is accepted, but one that can't be reached is not. With 33,
// reading stops at the limit of 32 and 32 differs from 33. With -1, the value becomes 4294967295
// as an unsigned number, and the one Arg taken does not match it. An empty Total counts as 0,
// which reads no Args and succeeds.
TEST(NodeTest, ArgumentTotalsMustMatch) {
  struct {
    const char* name;
    const char* total;
    uint32_t args;
    uint32_t count;  // when accepted
    std::vector<std::string> lines;
  } cases[] = {
      {"InArgs", "32", 32, 32, {}},
      {"InArgs", "0", 3, 0, {}},
      {"InArgs", "", 3, 0, {}},
      {"InArgs",
       "3",
       2,
       0,
       {"ERROR: CODE=1966 DESP=Read Section [ Node.Inargs Total error ] failed",
        "ERROR: CODE=1850 DESP=Read Node[1].InArgs failed"}},
      {"InArgs",
       "33",
       33,
       0,
       {"ERROR: CODE=1966 DESP=Read Section [ Node.Inargs Total error ] failed",
        "ERROR: CODE=1850 DESP=Read Node[1].InArgs failed"}},
      {"InArgs",
       "-1",
       1,
       0,
       {"ERROR: CODE=1966 DESP=Read Section [ Node.Inargs Total error ] failed",
        "ERROR: CODE=1850 DESP=Read Node[1].InArgs failed"}},
      {"OutArgs", "1", 4, 1, {}},
      {"OutArgs",
       "40",
       40,
       0,
       {"ERROR: CODE=2017 DESP=Read Section [ Node.OutArgs Total error ] "
        "failed",
        "ERROR: CODE=1856 DESP=Read Node[1].OutArgs failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.total);
    NodeXml xml = MakeNode(1, 1, "m.f");
    std::string section = ArgSection(c.name, c.total, c.args);
    (std::string(c.name) == "InArgs" ? xml.inArgs : xml.outArgs) = section;
    ModelBuild build(ProjectWithNodes(xml.Text()));
    // The result is 1 even for the failing cases, since a wrong argument total ends the list
    // without failing the project.
    ASSERT_EQ(1, build.result());
    if (!c.lines.empty()) {
      EXPECT_EQ(Lines(NodeFailure(c.lines)), build.out());
      EXPECT_EQ(nullptr, NodeAt(StepNodes(build, 1), 1));
      continue;
    }
    EXPECT_EQ(Lines(StepsProjectOk()), build.out());
    Node* node = NodeAt(StepNodes(build, 1), 1);
    ASSERT_NE(nullptr, node);
    uint32_t count =
        std::string(c.name) == "InArgs" ? node->InArgCount : node->OutArgCount;
    char** args =
        std::string(c.name) == "InArgs" ? node->InArgs : node->OutArgs;
    ASSERT_EQ(c.count, count);
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_STREQ(std::to_string(i).c_str(), args[i]);
    }
  }
}

// A RET element that is absent counts as 0, and NoLogic is 1 when all eight values are 0, whether
// written out or left out. The section's Total has no effect: it says 3 in a case without any
// target. A value of -1 is kept as 4294967295.
TEST(NodeTest, LogicTargetsAreKeptAsRead) {
  struct {
    const char* logic;
    std::vector<uint32_t> targets;
    uint32_t noLogic;
  } cases[] = {
      {"<Logic><Total>1</Total><RET1>4</RET1></Logic>",
       {0, 4, 0, 0, 0, 0, 0, 0},
       0},
      {"<Logic><Total>3</Total></Logic>", {0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"<Logic><RET0>0</RET0><RET7>0</RET7></Logic>",
       {0, 0, 0, 0, 0, 0, 0, 0},
       1},
      {"<Logic><RET0>1</RET0><RET2>2</RET2><RET3>3</RET3><RET4>4</RET4>"
       "<RET5>5</RET5><RET6>6</RET6><RET7>7</RET7></Logic>",
       {1, 0, 2, 3, 4, 5, 6, 7},
       0},
      // Beyond the table: kept, and found in no slot.
      {"<Logic><RET0>1024</RET0><RET1>-1</RET1></Logic>",
       {1024, 4294967295u, 0, 0, 0, 0, 0, 0},
       0},
  };
  for (const auto& c : cases) {
    NodeXml xml = MakeNode(1, 1, "m.f");
    xml.logic = c.logic;
    ModelBuild build(ProjectWithNodes(xml.Text()));
    ASSERT_EQ(1, build.result()) << build.out();
    NodeTable* table = StepNodes(build, 1);
    Node* node = NodeAt(table, 1);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(c.noLogic, node->NoLogic) << c.logic;
    EXPECT_EQ(c.targets, std::vector<uint32_t>(node->Logic, node->Logic + 8))
        << c.logic;
    // The table holds just node 1, so targets from 2 upwards must find nothing, including 1024 and
    // 4294967295. The reader does not check that a target exists; whoever follows a jump has to
    // handle null.
    for (uint32_t target : node->Logic) {
      if (target >= 2) {
        EXPECT_EQ(nullptr, NodeAt(table, target));
      }
    }
  }
}

// A Type 1 node with a real Target, so that a test can tell whether it was read as a call or as a
// debug node. `debug` is the whole Debug element, or empty to leave it out.
NodeXml DebugNode(const std::string& debug) {
  NodeXml xml = MakeNode(2, 1, "acct.debit");
  xml.isDebug = Element("IsDebug", "1");
  xml.debug = debug;
  return xml;
}

TEST(DebugNodeTest, OnlyVirtualModeMakesDebugNodes) {
  std::string document = ProjectWithNodes(DebugNode("").Text());
  {
    // Outside virtual mode IsDebug is not looked at, so the absent Debug element is no error and
    // the node calls acct.debit as usual.
    ModelBuild build(document, 0);
    ASSERT_EQ(1, build.result());
    EXPECT_EQ(Lines(StepsProjectOk()), build.out());
    Node* node = NodeAt(StepNodes(build, 1), 2);
    EXPECT_EQ(0u, node->IsDebug);
    EXPECT_STREQ("acct", node->Module);
    EXPECT_NE(nullptr, OnlyTrade(build)->NodeImports);
  }
  {
    // The same document fails in virtual mode, where the Debug element is required. The section's
    // own line comes before the one naming the node.
    ModelBuild build(document, 1);
    EXPECT_EQ(Lines(NodeFailure(
                  {"ERROR: CODE=1611 DESP=Read Section [ Node.Debug ] failed",
                   "ERROR: CODE=1789 DESP=Read Node[2].Debug Mode failed"})),
              build.out());
  }
  {
    NodeXml xml = DebugNode("");
    // A value must be greater than 0 to make a debug node, so -3 counts as off and no Debug
    // element is asked for.
    xml.isDebug = Element("IsDebug", "-3");
    ModelBuild build(ProjectWithNodes(xml.Text()), 1);
    ASSERT_EQ(1, build.result());
    EXPECT_EQ(0u, NodeAt(StepNodes(build, 1), 2)->IsDebug);
  }
}

// The Target is present but is left before it is split, so Module and Method stay null and no
// import is registered. Result is reduced to a flag: 3 becomes 1.
TEST(DebugNodeTest, DebugNodeCallsNothing) {
  ModelBuild build(
      ProjectWithNodes(
          DebugNode("<Debug><Result>3</Result><Return>None</Return>"
                    "<Codes><Total>0</Total></Codes></Debug>")
              .Text()),
      1);
  ASSERT_EQ(1, build.result()) << build.out();
  Node* node = NodeAt(StepNodes(build, 1), 2);
  EXPECT_EQ(1u, node->IsDebug);
  EXPECT_EQ(1u, node->DebugResult);
  EXPECT_STREQ("None", node->DebugReturn);
  EXPECT_EQ(0u, node->HasTarget);
  EXPECT_EQ(nullptr, node->Module);
  EXPECT_EQ(nullptr, node->Method);
  EXPECT_EQ(nullptr, OnlyTrade(build)->NodeImports);
}

// The stated total and the real number of Code elements are separate, because the tests need them
// to disagree.
std::string Codes(const std::string& total, uint32_t count) {
  std::string text = "<Codes><Total>" + total + "</Total>";
  for (uint32_t i = 0; i < count; ++i) {
    text += Element("Code", "c" + std::to_string(i));
  }
  return text + "</Codes>";
}

// Unlike argument totals, the Total of Codes need not match. A 0 skips the section even with three
// codes present, 1 still keeps all three, and 5 with none present gives an empty list. After '#'
// come hexadecimal digits: "#4142" gives "AB" and "#783D31" gives "x=1". A lone "#" has zero
// digits and gives an empty text, as does "# " once its space is dropped.
TEST(DebugNodeTest, CodesAndReturnTexts) {
  struct {
    const char* result;
    const char* ret;
    std::string codes;
    uint32_t debugResult;
    const char* decoded;
    std::vector<std::string> kept;
  } cases[] = {
      {"0", "#4142", Codes("2", 2), 0, "AB", {"c0", "c1"}},
      {"-1", "x", Codes("0", 3), 0, "x", {}},
      {"1", "", Codes("1", 3), 1, "", {"c0", "c1", "c2"}},
      {"1", "#", Codes("5", 0), 1, "", {}},
      {"1",
       "#41",
       "<Codes><Total>2</Total><Code>#783D31</Code><Code># </Code></Codes>",
       1,
       "A",
       {"x=1", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ret);
    ModelBuild build(
        ProjectWithNodes(DebugNode("<Debug>" + Element("Result", c.result) +
                                   Element("Return", c.ret) + c.codes +
                                   "</Debug>")
                             .Text()),
        1);
    ASSERT_EQ(1, build.result());
    ASSERT_EQ(Lines(StepsProjectOk()), build.out());
    Node* node = NodeAt(StepNodes(build, 1), 2);
    EXPECT_EQ(c.debugResult, node->DebugResult);
    EXPECT_STREQ(c.decoded, node->DebugReturn);
    ASSERT_EQ(c.kept.size(), node->DebugCodeCount);
    for (uint32_t i = 0; i < node->DebugCodeCount; ++i) {
      EXPECT_EQ(c.kept[i], node->DebugCodes[i]);
    }
  }
}

// The Total picks the first size of the array and not the number kept. From 1 it grows through 2,
// 4, 8, 16 and 32 to 64, while 64 and 70 both start at 64. Seventy codes are offered each time,
// and c64 to c69 are dropped without a line.
TEST(DebugNodeTest, CodesBeyondSixtyFourAreDropped) {
  for (const char* total : {"1", "70", "64"}) {
    ModelBuild build(
        ProjectWithNodes(
            DebugNode("<Debug><Result>1</Result><Return>r</Return>" +
                      Codes(total, 70) + "</Debug>")
                .Text()),
        1);
    ASSERT_EQ(1, build.result()) << build.out();
    Node* node = NodeAt(StepNodes(build, 1), 2);
    ASSERT_EQ(64u, node->DebugCodeCount) << total;
    for (uint32_t i = 0; i < 64; ++i) {
      EXPECT_EQ("c" + std::to_string(i), node->DebugCodes[i]);
    }
  }
}

// The node-list reader on its own, with the codes of the given kind.
class NodeListRun {
 public:
  // Does the whole read at construction, so the accessors just hand out results. The table and the
  // imports live in this object's pool and may be used only while the object exists.
  NodeListRun(const std::string& implementation, zemc::CompilerKind kind,
              uint32_t failAllocationAt)
      : diag_(kind) {
    TempDir dir;
    WriteFileBytes(dir.File("n.xml"), implementation);
    EXPECT_EQ(0u, document_.Load(dir.File("n.xml").c_str(), *diag_));
    zemc::XmlElement element = zemc::EmptyElement();
    EXPECT_EQ(0u, zemc::FindRootElement(&document_.source, &element,
                                        "Implementation"));
    // Set after the document is loaded and right before the read, so that allocation 1 is the node
    // table. The tests pass 0 when no allocation should fail.
    pool_.FailAllocationAt(failAllocationAt);
    zemc::ReaderContext ctx(document_, *diag_, pool_);
    // The 12 turns up in messages that name the owner, and node imports are collected in imports_.
    // With virtual mode off, a debug section would not be read.
    zemc::NodeOwner owner = {12, &imports_, false};
    result_ = zemc::ReadNodeList(ctx, owner, &element, &table_);
    out_ = diag_.Messages();
  }

  int result() const { return result_; }
  const std::string& out() const { return out_; }
  NodeTable* table() const { return table_; }
  ImportEntry* imports() const { return imports_; }

 private:
  CapturedDiagnostics diag_;
  zemc::SourceDocument document_;
  zemc::BlockPool pool_;
  NodeTable* table_ = nullptr;
  ImportEntry* imports_ = nullptr;
  int result_ = 0;
  std::string out_;
};

// A package's codes differ from a project's in every place, and a package
// keeps an output text that cannot be taken as a null entry.
constexpr zemc::CompilerKind kPackage = zemc::CompilerKind::kPackage;
constexpr zemc::CompilerKind kProject = zemc::CompilerKind::kProject;

// Allocations of the node below, in order: table, node, Desp, Target,
// import entry, output list, first output text.
const char kOneNode[] =
    "<Implementation><Usage>1</Usage><Nodes><NodeTotal>1</NodeTotal>"
    "<Node><Id>1</Id><Desp>d</Desp><Target>m.f</Target><Type>1</Type>"
    "<InArgs><Total>0</Total></InArgs>"
    "<OutArgs><Total>2</Total><Arg>k1</Arg><Arg>k2</Arg></OutArgs>"
    "<Logic><RET1>1</RET1></Logic></Node></Nodes></Implementation>";
// These positions depend on kOneNode and on the order in which the reader allocates. The input
// section states a Total of 0 and so takes no list; giving it an Arg, or adding an allocation
// earlier in the reader, moves both numbers.
constexpr uint32_t kImportAllocation = 5;
constexpr uint32_t kFirstOutputText = 7;

// An output text lost to memory ends the section whatever the caller's
// codes, and a node lost to memory fails the whole list: a table without
// it would be written as if the document had no such node.
TEST(NodeListReaderTest, OutputTextLostToMemoryFailsTheList) {
  {
    // A package would normally keep an unusable output text as null and go on. Refused memory ends
    // the section all the same: 0 of 2 texts are taken, so the total line follows with no line for
    // the value itself.
    NodeListRun run(kOneNode, kPackage, kFirstOutputText);
    EXPECT_EQ(0, run.result());
    EXPECT_EQ(
        Lines({"ERROR: CODE=906 DESP=Allocate Memory failure!",
               "ERROR: CODE=1015 DESP=Read Section [ Node.OutArgs Total error "
               "] failed",
               "ERROR: CODE=854 DESP=Read Node[1].OutArgs failed",
               "ERROR: CODE=668 DESP=Read Section [ Nodes.Node[X] ] failed"}),
        run.out());
    EXPECT_EQ(nullptr, run.table());
  }
  {
    // For a project the same loss prints one line more, "Get Arg Value failure", before the total
    // line.
    NodeListRun run(kOneNode, kProject, kFirstOutputText);
    EXPECT_EQ(0, run.result());
    EXPECT_EQ(
        Lines({"ERROR: CODE=906 DESP=Allocate Memory failure!",
               "ERROR: CODE=1953 DESP=Get Arg Value failure",
               "ERROR: CODE=2017 DESP=Read Section [ Node.OutArgs Total error "
               "] failed",
               "ERROR: CODE=1856 DESP=Read Node[1].OutArgs failed",
               "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed"}),
        run.out());
    // The caller's pointer is set on success alone, so the partly built table can't be reached
    // after a failure.
    EXPECT_EQ(nullptr, run.table());
  }
}

// The entry is linked into the list after its allocation succeeds, so the list stays empty here.
// The message takes the package form with owner Id 12, and lost memory fails the whole list
// instead of ending it early.
TEST(NodeListReaderTest, ImportFailureNamesTheOwner) {
  NodeListRun run(kOneNode, kPackage, kImportAllocation);
  EXPECT_EQ(0, run.result());
  EXPECT_EQ(
      Lines({"ERROR: CODE=722 DESP=Allocate Memory failure!",
             "ERROR: Register Import [ Component[12].Node[1] ] failed",
             "ERROR: CODE=668 DESP=Read Section [ Nodes.Node[X] ] failed"}),
      run.out());
  EXPECT_EQ(nullptr, run.imports());
  EXPECT_EQ(nullptr, run.table());
}

// The Nodes element is looked for before a table is made, so its absence prints one line, returns
// 0 and leaves the table null.
TEST(NodeListReaderTest, MissingNodesFailsTheList) {
  NodeListRun run("<Implementation><Usage>1</Usage></Implementation>",
                  kPackage, 0);
  EXPECT_EQ(0, run.result());
  EXPECT_EQ(nullptr, run.table());
  EXPECT_EQ(Lines({"ERROR: CODE=645 DESP=Read Section [ "
                   "Trade.Implementation.Nodes ] failed"}),
            run.out());
}

}  // namespace
}  // namespace zemc_test
