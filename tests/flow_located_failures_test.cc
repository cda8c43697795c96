// With -w, every failure chain of a compile names the element the user has
// to fix: the innermost one being read or written, once per chain, also
// when an earlier failure was one the reader went on after.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"

namespace zemc_test {
namespace {

constexpr char kNodeTail[] = "<Level>0</Level><Style>0</Style>";
constexpr char kNoArgs[] =
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>";

std::string Node(int id, int type, const std::string& target,
                 const std::string& logic, const std::string& args = kNoArgs,
                 const std::string& debug = "<IsDebug>0</IsDebug>") {
  std::ostringstream node;
  node << "<Node><Id>" << id << "</Id><Desp>n</Desp><Target>" << target
       << "</Target><Type>" << type << "</Type>" << kNodeTail << debug << args
       << "<Logic><Total>1</Total>" << logic << "</Logic></Node>";
  return node.str();
}

// A project of one trade of one node step.
std::string Project(const std::string& nodes,
                    const std::string& refDicts = "<Total>0</Total>") {
  return "<Project>\n"
         "<Name>P</Name><Desp>d</Desp><Author>a</Author><CreateDate>c"
         "</CreateDate><ModifyDate>m</ModifyDate>\n"
         "<Segments><Total>1</Total>\n"
         "<Segment><Name>S</Name><Desp>s</Desp>\n"
         "<PyFunctions><Total>0</Total></PyFunctions>\n"
         "<TFDS><Total>1</Total><Trade><Name>T1</Name><Desp>t</Desp>"
         "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
         "<RefDicts>" + refDicts + "</RefDicts>\n"
         "<Regulation><Steps><Total>1</Total>\n"
         "<Step><Id>1</Id><Desp>s1</Desp><Quote>0</Quote><RefImpl>none"
         "</RefImpl><True>0</True><False>0</False>\n"
         "<Implementation><Usage>1</Usage><Nodes><NodeTotal>9</NodeTotal>\n" +
         nodes +
         "</Nodes></Implementation></Step>\n"
         "</Steps></Regulation></Trade></TFDS></Segment></Segments>\n"
         "</Project>\n";
}

// Each component on a line of its own.
std::string Package(const std::vector<std::string>& components) {
  std::string text =
      "<Package><Name>K</Name><Desp>d</Desp>\n<Total>" +
      std::to_string(components.size()) + "</Total>\n";
  int id = 1;
  for (const std::string& nodes : components) {
    text += "<Component><Id>" + std::to_string(id) + "</Id><RefImpl>C" +
            std::to_string(id) +
            "</RefImpl><Desp>c</Desp><Implementation><Usage>1</Usage>"
            "<Nodes><NodeTotal>9</NodeTotal>" +
            nodes + "</Nodes></Implementation></Component>\n";
    ++id;
  }
  return text + "</Package>\n";
}

const std::string kStart = Node(1, 2, "start", "<RET1>2</RET1>");
const std::string kDone = Node(2, 3, "none", "");

// "line:column" of the first `marker` in the document, both from 1.
std::string At(const std::string& document, const std::string& marker) {
  const size_t offset = document.find(marker);
  EXPECT_NE(std::string::npos, offset) << marker;
  const size_t lineStart = document.rfind('\n', offset);
  const size_t column =
      lineStart == std::string::npos ? offset + 1 : offset - lineStart;
  const size_t line =
      1 + static_cast<size_t>(std::count(document.begin(),
                                         document.begin() + offset, '\n'));
  return std::to_string(line) + ":" + std::to_string(column);
}

struct LocatedCase {
  const char* name;
  std::vector<std::string> options;  // -m2 or -m3, and -vt
  std::string document;
  // The located lines in order, without the path, each as the marker
  // that begins its element and the text: "line:col: error: text".
  std::vector<std::pair<std::string, std::string>> located;
};

std::vector<LocatedCase> Cases() {
  const std::string field =
      "<Total>1</Total><Context><Id>1</Id>\n"
      "<Request><Total>1</Total><Field><Outside>o</Outside><Desp>d</Desp>"
      "<Default>x</Default></Field></Request>\n"
      "<Respon><Total>0</Total></Respon></Context>";
  const std::string oddCode =
      "<IsDebug>1</IsDebug><Debug><Result>1</Result><Return></Return><Codes><Total>1</Total>"
      "<Code>#abc</Code></Codes></Debug>";
  const std::string shortArgs =
      "<InArgs><Total>2</Total><Arg>1</Arg></InArgs>"
      "<OutArgs><Total>0</Total></OutArgs>";
  return {
      {"FieldWithoutName", {"-m2"}, Project(kStart + kDone, field),
       {{"<Field>", "Read [Field].Name failed"}}},
      {"ArgumentsShortOfTheirTotal", {"-m2"},
       Project(kStart + Node(2, 11, "acct.Get", "<RET1>3</RET1>", shortArgs)),
       {{"<InArgs><Total>2", "Read Section [ Node.Inargs Total error ] failed"}}},
      {"DebugCodeLine", {"-m2", "-vt"},
       Project(kStart + Node(2, 8, "sms.Send", "<RET1>3</RET1>", kNoArgs,
                             oddCode)),
       {{"<Code>", "Read Node[2].Return failed"}}},
      // A node Id out of range ends its list, which the reader goes on
      // after; the target that ends the build is a chain of its own.
      {"FailureAfterATolerated", {"-m3"},
       Package({kStart + Node(1500, 3, "none", ""),
                kStart + Node(2, 11, "a.b.c", "<RET1>1</RET1>")}),
       {{"<Node><Id>1500", "Node Id(1500) out of Range(1~1023)"},
        {"<Node><Id>2</Id><Desp>n</Desp><Target>a.b.c",
         "Node[2].Target(a.b.c) cannot form a Python name"}}},
      // The writer refuses a node list without an entry node: the step.
      {"NodeListWithoutEntry", {"-m2"}, Project(kDone),
       {{"<Step>", "Build Trade(T1:t).Step(1) Nodes failed"}}},
  };
}

std::vector<std::string> LocatedLines(const std::string& out,
                                      const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(path + ":", 0) == 0 &&
        line.find(": error: ") != std::string::npos) {
      lines.push_back(line.substr(path.size() + 1));
    }
  }
  return lines;
}

TEST(FlowLocatedFailures, EveryChainIsLocatedAtItsInnermostElement) {
  for (const LocatedCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.File("doc.xml");
    WriteFileBytes(source, c.document);
    std::vector<std::string> args = c.options;
    args.insert(args.end(),
                {"-s" + source, "-d" + dir.File("out.py"), "-wall"});
    const std::string out = RunZemc(args);
    std::vector<std::string> expected;
    for (const auto& [marker, text] : c.located) {
      expected.push_back(At(c.document, marker) + ": error: " + text);
    }
    EXPECT_EQ(expected, LocatedLines(out, source)) << out;
  }
}

}  // namespace
}  // namespace zemc_test
