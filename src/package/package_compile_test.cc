// The package compiler run in-process: the lines it prints when a node
// cannot be written, every allocation failing in turn, the model it builds,
// and the time a large package takes.
#include "pipeline/compile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "harness/harness.h"
#include "harness/model_builder.h"
#include "pipeline/document_kinds.h"

namespace zemc {
namespace {

using zemc_test::TempDir;

// One compile of a document; keeps the printed lines, the script (UTF-8,
// timestamps normalised) and the session with its model.
class PackageRun {
 public:
  explicit PackageRun(const std::string& document, FaultPlan faults = {})
      : session_(*messages_, faults) {
    const std::string source = dir_.File("source.xml");
    const std::string script = dir_.File("out.py");
    zemc_test::WriteFileBytes(source, document);
    CompileSettings settings;
    settings.sourcePath = source.c_str();
    settings.destinationPath = script.c_str();
    auto start = std::chrono::steady_clock::now();
    result_ = Compile(session_, settings, faults) ? 1 : 0;
    seconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    out_ = messages_.Messages();
    if (zemc_test::FileExists(script)) {
      script_ = zemc_test::NormaliseTimestamps(
          zemc_test::GbkToUtf8(zemc_test::ReadFileBytes(script)));
    }
  }
  PackageRun(const PackageRun&) = delete;
  PackageRun& operator=(const PackageRun&) = delete;

  uint32_t result() const { return result_; }
  double seconds() const { return seconds_; }
  const std::string& out() const { return out_; }
  const std::string& script() const { return script_; }
  const Package* package() const { return session_.model; }
  uint32_t allocations() const { return session_.pool.count; }

 private:
  TempDir dir_;
  zemc_test::CapturedMessages messages_;
  DocumentSession<PackageDocument> session_;
  uint32_t result_ = 0;
  double seconds_ = 0;
  std::string out_;
  std::string script_;
};

std::string NodeXml(const std::string& id, const std::string& type,
                    const std::string& target, const std::string& logic,
                    const std::string& inArgs = "<Total>0</Total>",
                    const std::string& outArgs = "<Total>0</Total>") {
  return "<Node><Id>" + id + "</Id><Desp>node " + id + "</Desp><Target>" +
         target + "</Target><Type>" + type + "</Type><InArgs>" + inArgs +
         "</InArgs><OutArgs>" + outArgs + "</OutArgs><Logic>" + logic +
         "</Logic></Node>\n";
}

std::string ComponentXml(const std::string& id, const std::string& refImpl,
                         const std::string& nodes) {
  return "<Component><Id>" + id + "</Id><RefImpl>" + refImpl +
         "</RefImpl><Desp>component " + id +
         "</Desp><Implementation><Usage>1</Usage><Nodes><NodeTotal>0</"
         "NodeTotal>\n" +
         nodes + "</Nodes></Implementation></Component>\n";
}

std::string PackageXml(const std::string& components, unsigned total) {
  return "<Package><Name>pkg</Name><Desp>test</Desp><Total>" +
         std::to_string(total) + "</Total>\n" + components + "</Package>\n";
}

// Component 6: an entry node that goes on to node 2, the node under test.
std::string WithNodeTwo(const std::string& node) {
  return PackageXml(
      ComponentXml("6", "Comp",
                   NodeXml("1", "2", "start", "<RET1>2</RET1>") + node),
      1);
}

const char kWriteFailureTail[] =
    "ERROR: CODE=2077 DESP=Build Component(6) Nodes failed\n"
    "ERROR: CODE=402 DESP=ERROR: Write Components failed\n"
    "ERROR: CODE=57 DESP=Build Python Script failure!\n";

// A node that cannot be written stops the script with the writer's line
// and the chain of the component, the stage and the pipeline.
TEST(PackageWriteFailure, NodeMessagesAndTheirChain) {
  struct Case {
    const char* what;
    std::string node;
    const char* message;
  } cases[] = {
      {"argument call without jumps", NodeXml("2", "11", "m.f", ""),
       "ERROR: CODE=2790 DESP=Component[6].Node[2] NO Logic Exist\n"},
      {"list call without jumps", NodeXml("2", "1", "m.f", ""),
       "ERROR: CODE=3279 DESP=Component[6].Node[2] NO Logic Exist\n"},
      {"component call without jumps", NodeXml("2", "7", "m.f", ""),
       "ERROR: CODE=3637 DESP=Component[6].Node[2] NO Logic Exist\n"},
      {"inline without jumps", NodeXml("2", "5", "f", ""),
       "ERROR: CODE=2487 DESP=Component[6].Node[2] NO Logic Exist\n"},
      {"inline without a true jump", NodeXml("2", "5", "f", "<RET0>1</RET0>"),
       "ERROR: CODE=2493 DESP=Component[6].Node[2] NO Logic[1]\n"},
      {"exception default without jumps", NodeXml("2", "6", "x", ""),
       "ERROR: CODE=2610 DESP=Component[6].Node[2] NO Logic Exist\n"},
      {"exception default without RET1",
       NodeXml("2", "6", "x", "<RET0>1</RET0>"),
       "ERROR: CODE=2616 DESP=Component[6].Node[2] NO Logic[1]\n"},
      {"exception default without RET0",
       NodeXml("2", "6", "x", "<RET1>1</RET1>"),
       "ERROR: CODE=2622 DESP=Component[6].Node[2] NO Logic[0]\n"},
      {"a bare key as out-argument target",
       NodeXml("2", "11", "m.f", "<RET1>1</RET1>", "<Total>0</Total>",
               "<Total>1</Total><Arg>bal</Arg>"),
       "ERROR: CODE=3023 DESP=Component(6).Node[2].OutArg[0] format "
       "incorrect\n"},
      {"an empty output key",
       NodeXml("2", "1", "m.f", "<RET1>1</RET1>", "<Total>0</Total>",
               "<Total>2</Total><Arg>\"k\"</Arg><Arg></Arg>"),
       "ERROR: CODE=3425 DESP=Component(6).Node[2].OutArg[1] must key string "
       "only\n"},
  };
  for (const Case& c : cases) {
    PackageRun run(WithNodeTwo(c.node));
    EXPECT_EQ(0u, run.result()) << c.what;
    EXPECT_EQ(std::string("ZEMC:Compiling Package pkg(test) to Object......!\n"
                          "ZEMC:Object Compiled!\n") +
                  c.message + kWriteFailureTail,
              run.out())
        << c.what;
  }
}

// A RefImpl or Target the script would turn into names Python cannot load
// fails the component, and the build with it; the package writers have no
// check of their own for a missing method, so the reader refuses that too.
TEST(PackageNames, RefusedWithTheChainOfTheComponent) {
  const std::string componentTail =
      "ERROR: CODE=488 DESP=Read Section [ Component[0] ] failed\n"
      "ERROR: CODE=497 DESP=Components Member Total Incorrect\n"
      "ERROR: CODE=332 DESP=ERROR: Read [Package].Component failed\n"
      "ERROR: CODE=51 DESP=Build Package Object failure!\n";
  const std::string nodeTail =
      "ERROR: CODE=668 DESP=Read Section [ Nodes.Node[X] ] failed\n"
      "ERROR: Read [ Component[6].Implementation.Nodes ] failed\n" +
      componentTail;
  const std::string start = NodeXml("1", "2", "start", "<RET1>2</RET1>");
  struct Case {
    std::string document;
    std::string lines;  // empty: compiled
  } cases[] = {
      {PackageXml(ComponentXml("6", "Comp-1", start), 1),
       "ERROR: CODE=536 DESP=Component[6].RefImpl(Comp-1) cannot form a "
       "Python name\n" +
           componentTail},
      {PackageXml(ComponentXml("6", "\xb2\xe9\xd5\xcb", start), 1),
       "ERROR: CODE=536 DESP=Component[6].RefImpl(\xb2\xe9\xd5\xcb) cannot "
       "form a Python name\n" +
           componentTail},
      {WithNodeTwo(NodeXml("2", "11", "m.f.g", "<RET1>1</RET1>")),
       "ERROR: CODE=792 DESP=Node[2].Target(m.f.g) cannot form a Python "
       "name\n" +
           nodeTail},
      {WithNodeTwo(NodeXml("2", "1", "m.", "<RET1>1</RET1>")),
       "ERROR: CODE=792 DESP=Node[2].Target(m.) cannot form a Python name\n" +
           nodeTail},
      {WithNodeTwo(NodeXml("2", "7", "from.Check", "<RET1>1</RET1>")),
       "ERROR: CODE=792 DESP=Node[2].Target(from.Check) cannot form a Python "
       "name\n" +
           nodeTail},
      {PackageXml(ComponentXml("6", "1st_Comp", start), 1), ""},
      {WithNodeTwo(NodeXml("2", "7", "risk.if", "<RET1>1</RET1>")), ""},
  };
  for (const Case& c : cases) {
    PackageRun run(c.document);
    if (c.lines.empty()) {
      EXPECT_EQ(1u, run.result()) << run.out();
      continue;
    }
    EXPECT_EQ(0u, run.result());
    EXPECT_EQ("ZEMC:Compiling Package pkg(test) to Object......!\n" + c.lines,
              run.out());
  }
}

// The inline node checks its jumps only after its comment and head, so the
// script keeps the function cut short there; the call nodes check first.
TEST(PackageWriteFailure, ScriptKeepsWhatWasWritten) {
  const std::string head =
      "def F261E27_Comp_NODE2(__REQ__,__RSP__,__SND__,__RCV__):\n"
      "    try:\n"
      "        ZEMLoggerDebug(\"节点功能 node 2\");\n\n";
  PackageRun inlineNode(WithNodeTwo(NodeXml("2", "5", "f", "")));
  const std::string& cut = inlineNode.script();
  ASSERT_GE(cut.size(), head.size());
  EXPECT_EQ(head, cut.substr(cut.size() - head.size()));

  PackageRun callNode(WithNodeTwo(NodeXml("2", "7", "m.f", "")));
  EXPECT_EQ(std::string::npos, callNode.script().find("F261E27_Comp_NODE2("));
  EXPECT_NE(std::string::npos,
            callNode.script().find("def F261E27_Comp_NODE1("));
}

// Every allocation of a compile fails in turn. Each failure must end the
// compile with a failure chain, never a crash and never "success", even
// where the reader may do without what it could not get (an output text).
TEST(PackageFaults, EveryAllocationFailureIsReported) {
  std::string document = PackageXml(
      ComponentXml(
          "1", "A",
          NodeXml("1", "2", "start", "<RET1>2</RET1>") +
              NodeXml("2", "1", "m.list", "<RET1>3</RET1>",
                      "<Total>1</Total><Arg>1</Arg>",
                      "<Total>1</Total><Arg>\"k\"</Arg>") +
              NodeXml("3", "11", "m.args", "<RET1>4</RET1>", "<Total>0</Total>",
                      "<Total>1</Total><Arg>__RSP__[\"v\"]</Arg>") +
              NodeXml("4", "7", "m.comp", "<RET1>5</RET1>") +
              NodeXml("5", "3", "done", "")),
      1);
  std::set<std::string> codes;
  std::regex code("CODE=([0-9]+) DESP=Allocate Memory failure!");
  uint32_t total = PackageRun(document).allocations();
  ASSERT_GT(total, 20u);
  for (uint32_t at = 1; at <= total; ++at) {
    FaultPlan faults;
    faults.failAllocationAt = at;
    PackageRun run(document, faults);
    const std::string& out = run.out();
    EXPECT_EQ(0u, run.result()) << "allocation " << at << ":\n" << out;
    EXPECT_TRUE(out.find("CODE=51 DESP=") != std::string::npos ||
                out.find("CODE=57 DESP=") != std::string::npos)
        << "allocation " << at << ":\n"
        << out;
    for (std::sregex_iterator m(out.begin(), out.end(), code), end; m != end;
         ++m) {
      codes.insert((*m)[1].str());
    }
  }
  for (const char* expected :
       {"318", "525", "532", "653", "722", "758", "906"}) {
    EXPECT_EQ(1u, codes.count(expected)) << "no line with code " << expected;
  }
}

// What the reader leaves for the writer: newest component first, one name
// per position, no table without Usage, values looked up at any depth.
TEST(PackageModel, ComponentsAsRead) {
  std::string document = PackageXml(
      "<Component><RefImpl>Late</RefImpl><Implementation><Usage>1</Usage>"
      "<Nodes><NodeTotal>1</NodeTotal>" +
          NodeXml("41", "2", "start", "") +
          "</Nodes></Implementation><Desp>own, but late</Desp></Component>" +
          "<Component><Id>2</Id><RefImpl>Idle</RefImpl><Desp>d</Desp>"
          "<Implementation><Usage>0</Usage><Nodes>" +
          NodeXml("1", "2", "start", "") +
          "</Nodes></Implementation></Component>",
      2);
  PackageRun run(document);
  ASSERT_EQ(1u, run.result()) << run.out();
  const Package* package = run.package();
  ASSERT_EQ(2u, package->Count);

  const zemc::Component* idle = package->Components;
  EXPECT_STREQ("Idle", idle->RefImpl);
  EXPECT_STREQ("F294823", idle->UniqueName);
  EXPECT_EQ(0u, idle->Usage);
  EXPECT_EQ(nullptr, idle->Nodes);

  const zemc::Component* late = idle->Next;
  EXPECT_STREQ("Late", late->RefImpl);
  EXPECT_STREQ("F261E27", late->UniqueName);
  EXPECT_EQ(41u, late->Id);             // the first node's Id
  EXPECT_STREQ("node 41", late->Desp);  // the first node's Desp
  ASSERT_NE(nullptr, late->Nodes);
  EXPECT_EQ(41u, late->Nodes->Entry->Id);
  EXPECT_EQ(nullptr, late->Next);
}

// One import per module and method for the whole package: a list call and
// then a component call of the same target keep the plain form.
TEST(PackageImports, OnePairOnceInTheFormOfItsFirstUse) {
  std::string document = PackageXml(
      ComponentXml("1", "A",
                   NodeXml("1", "2", "start", "<RET1>2</RET1>") +
                       NodeXml("2", "1", "m.f", "<RET1>3</RET1>") +
                       NodeXml("3", "7", "m.f", "<RET1>4</RET1>") +
                       NodeXml("4", "3", "done", "")) +
          ComponentXml("2", "B",
                       NodeXml("1", "2", "start", "<RET1>2</RET1>") +
                           NodeXml("2", "7", "n.g", "<RET1>3</RET1>") +
                           NodeXml("3", "11", "m.f", "<RET1>4</RET1>") +
                           NodeXml("4", "3", "done", "")),
      2);
  PackageRun run(document);
  ASSERT_EQ(1u, run.result()) << run.out();
  const std::string& script = run.script();
  size_t head =
      script.find("from ZEMLogger import LoggerTrace as ZEMLoggerTrace;\n\n");
  ASSERT_NE(std::string::npos, head);
  size_t globals = script.find("\n\n\n'''\n自动产生几个关键的全局对象");
  EXPECT_EQ(
      "from n import COMP_g_ENTRY as n_g;\n"
      "from m import f as m_f;\n",
      script.substr(head + 54, globals - head - 54));
}

// The sanitizers slow every memory access several times over; the budget
// is for the product build.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kLargePackageBudget = 3.0;
#else
constexpr double kLargePackageBudget = 0.5;
#endif

// A large package: linear reading and writing, and a name of its own for
// every component.
TEST(PackageScale, ThousandComponentsInWellUnderASecond) {
  std::string components;
  for (int i = 0; i < 1000; ++i) {
    std::string id = std::to_string(i + 1);
    components += ComponentXml(
        id, "C" + id,
        NodeXml("1", "2", "start", "<RET1>2</RET1>") +
            NodeXml("2", "11", "lib.f" + id, "<RET1>3</RET1><RET0>4</RET0>",
                    "<Total>1</Total><Arg>__REQ__</Arg>") +
            NodeXml("3", "3", "done", "") + NodeXml("4", "4", "failed", ""));
  }
  std::string document = PackageXml(components, 1000);
  PackageRun run(document);
  ASSERT_EQ(1u, run.result()) << run.out().substr(0, 500);
  EXPECT_LT(run.seconds(), kLargePackageBudget);

  std::set<std::string> prefixes;
  std::regex entryNode("_Method_ = (F[0-9A-F]+)_C[0-9]+_NODE1;");
  const std::string& script = run.script();
  for (std::sregex_iterator m(script.begin(), script.end(), entryNode), end;
       m != end; ++m) {
    prefixes.insert((*m)[1].str());
  }
  EXPECT_EQ(1000u, prefixes.size());
}

}  // namespace
}  // namespace zemc
