/*
 * Checks the project readers by their printed lines and by the model they build. Most tests take
 * the sound document kBank, change a few texts with Edit, run it through ModelBuild and compare
 * the output, the result and the records; tests of member counts build small documents of empty
 * segments instead. The expected chains of lines are put together by TradeFault, StepFault and
 * NodeFault, which add what the enclosing levels print. The last test makes each allocation of a
 * build fail in turn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harness/reader_test_support.h"

namespace zemc_test {
namespace {

using zemc::Context;
using zemc::Field;
using zemc::PyFunction;
using zemc::Segment;
using zemc::Trade;

// A document that uses every reader: two dictionaries, a step implemented
// by nodes (one of them a debug node in virtual mode) and one by reference.
const char kBank[] = R"(<?xml version="1.0" encoding="GBK"?>
<Project>
  <Name>Bank</Name>
  <Desp>Bank trades</Desp>
  <Author>Li</Author>
  <CreateDate>2024-01-01</CreateDate>
  <ModifyDate>2024-02-01</ModifyDate>
  <Segments>
    <Total>1</Total>
    <Segment>
      <Name>Core</Name>
      <Desp>Core trades</Desp>
      <PyFunctions>
        <Total>1</Total>
        <PyFunction>
          <Name>Hello</Name>
          <Desp>says hello</Desp>
          <CreateDate>fc</CreateDate>
          <ModifyDate>fm</ModifyDate>
          <Data>70617373</Data>
        </PyFunction>
      </PyFunctions>
      <TFDS>
        <Total>1</Total>
        <Trade>
          <Name>Q100</Name>
          <Desp>Query</Desp>
          <CreateDate>tc</CreateDate>
          <ModifyDate>tm</ModifyDate>
          <RefDicts>
            <Total>1</Total>
            <Context>
              <Id>7</Id>
              <Desp>ctx</Desp>
              <Request>
                <Total>1</Total>
                <Field>
                  <Name>acct</Name>
                  <Outside>ACCT</Outside>
                  <Desp>account</Desp>
                  <Type>1</Type>
                  <Length>20</Length>
                  <Optional>1</Optional>
                  <Default>none</Default>
                </Field>
              </Request>
              <Respon>
                <Total>1</Total>
                <Field>
                  <Name>bal</Name>
                  <Outside>BAL</Outside>
                  <Desp>balance</Desp>
                  <Default>0</Default>
                </Field>
              </Respon>
            </Context>
          </RefDicts>
          <Regulation>
            <Steps>
              <Total>2</Total>
              <Step>
                <Id>5</Id>
                <Desp>by nodes</Desp>
                <Quote>0</Quote>
                <RefImpl>unused.ref</RefImpl>
                <True>3</True>
                <False>0</False>
                <Implementation>
                  <Usage>1</Usage>
                  <Nodes>
                    <NodeTotal>4</NodeTotal>
                    <Node>
                      <Id>1</Id><Desp>N1@start</Desp><Target>start</Target>
                      <Type>2</Type><Level>0</Level><Style>0</Style>
                      <IsDebug>0</IsDebug>
                      <InArgs><Total>0</Total></InArgs>
                      <OutArgs><Total>0</Total></OutArgs>
                      <Logic><Total>1</Total><RET1>2</RET1></Logic>
                    </Node>
                    <Node>
                      <Id>2</Id><Desp>take money</Desp><Target>acct.debit</Target>
                      <Type>1</Type><Level>3</Level><Style>-2</Style>
                      <IsDebug>1</IsDebug>
                      <Debug>
                        <Result>1</Result>
                        <Return>#4142</Return>
                        <Codes><Total>2</Total><Code>x = 1</Code><Code>#793d32</Code></Codes>
                      </Debug>
                      <InArgs><Total>2</Total><Arg>a &lt; b</Arg><Arg>__REQ__["acct"]</Arg></InArgs>
                      <OutArgs><Total>1</Total><Arg>x &gt; y</Arg></OutArgs>
                      <Logic><Total>2</Total><RET0>4</RET0><RET1>3</RET1></Logic>
                    </Node>
                    <Node>
                      <Id>3</Id><Desp>done</Desp><Target>done</Target>
                      <Type>3</Type><Level>0</Level><Style>0</Style>
                      <InArgs><Total>0</Total></InArgs>
                      <OutArgs><Total>0</Total></OutArgs>
                      <Logic><Total>0</Total></Logic>
                    </Node>
                    <Node>
                      <Id>4</Id><Desp>failed</Desp><Target>failed</Target>
                      <Type>4</Type><Level>0</Level><Style>0</Style>
                      <InArgs><Total>0</Total></InArgs>
                      <OutArgs><Total>0</Total></OutArgs>
                      <Logic><Total>0</Total></Logic>
                    </Node>
                    <Node>
                      <Id>5</Id><Desp>call@call@entry</Desp><Target>pkg.entry</Target>
                      <Type>7</Type><Level>0</Level><Style>0</Style>
                      <InArgs><Total>0</Total></InArgs>
                      <OutArgs><Total>0</Total></OutArgs>
                      <Logic><Total>0</Total></Logic>
                    </Node>
                  </Nodes>
                </Implementation>
              </Step>
              <Step>
                <Id>3</Id>
                <Desp>by reference</Desp>
                <Quote>1</Quote>
                <RefImpl>pkg.comp</RefImpl>
                <True>0</True>
                <False>0</False>
                <Implementation>
                  <Usage>0</Usage>
                </Implementation>
              </Step>
            </Steps>
          </Regulation>
        </Trade>
      </TFDS>
    </Segment>
  </Segments>
</Project>
)";

// The texts in this line are the head's Name and Desp in kBank, so a change to either there has to
// be made here too.
const char kCompiling[] =
    "ZEMC:Compiling Project Bank(Bank trades) to Object......!";
// Core and Core trades are the Name and Desp of the only segment in kBank. The line appears in
// expected chains as soon as those two values could be read, even if the segment fails later.
const char kPreprocessing[] =
    "ZEMC:Pre-processing Segment Core(Core trades)......!";
// It names no segment, so the same text serves kBank and the small documents built by
// SegmentsDocument.
const char kProcessed[] = "ZEMC:Segment Processed!";
// Printed last by a build that succeeds; the allocation test relies on its absence to show that a
// build did not.
const char kCompiled[] = "ZEMC:Object Compiled!";

// The lines that close a failure inside the first trade.
const std::vector<std::string> kTradeFailedTail = {
    "ERROR: CODE=847 DESP=Read Section [ TFDS.Trade[0] ] failed",
    "ERROR: CODE=857 DESP=Segment[0].TFDS Member Total Incorrect",
    "ERROR: CODE=639 DESP=Read [ Project.Segments.Segment[0].TFDS ] failed",
    "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] failed",
    "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
    "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"};

// The first list is taken by value because it is extended and returned, which leaves the caller's
// list as it was. The order of the arguments is the order of printing, and the tests compare
// complete outputs, so swapping them would break each chain.
std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A fault in the first trade: the lines of the trade's failure, then the
// chain out of the trade.
std::vector<std::string> TradeFault(const std::vector<std::string>& lines) {
  // The processed line is left out because the segment fails together with its trade. The case
  // TradeValue gives one line of its own, so its chain has 2 lines before it and 6 after it, 9 in
  // all.
  return Concat(Concat({kCompiling, kPreprocessing}, lines), kTradeFailedTail);
}

// Adds the lines by which the first step leaves its list and the list leaves the trade. The
// position Step[0] is fixed here, so a fault in the second step cannot use this helper:
// StepReferenceNotAPythonName goes through TradeFault and spells out Step[1] itself.
std::vector<std::string> StepFault(const std::vector<std::string>& lines) {
  // The innermost lines come first, then three for the step and its list, and TradeFault wraps the
  // whole. StepValue, with one line of its own, expects 2 + 1 + 3 + 6 = 12 lines.
  return TradeFault(Concat(
      lines, {"ERROR: CODE=1310 DESP=Read Section [ Steps.Step[0] ] failed",
              "ERROR: CODE=1320 DESP=Steps.Step Member Total Incorrect",
              "ERROR: CODE=929 DESP=Read [ TFDS.Trade[0].Steps ] failed"}));
}

// A node that fails ends its list but not its step: the build goes on.
std::vector<std::string> NodeFault(const std::vector<std::string>& lines) {
  // The segment still closes with its processed line and the project with its compiled line, so no
  // line of the trade's chain follows and the cases built with this helper expect result 1. The X
  // in Node[X] is printed as it stands and is not filled in with an index.
  return Concat(Concat({kCompiling, kPreprocessing}, lines),
                {"ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed",
                 kProcessed, kCompiled});
}

// One row of the fault table: how kBank is changed, how it is read, and what the build must then
// print and return.
struct FaultCase {
  // GoogleTest uses the name as the last part of the test's name, so it must be unique in the
  // table and hold only letters, digits and underscores.
  const char* name;
  // Each pair is a text of kBank and what replaces it. Texts that occur more than once carry some
  // context to select the right one: "<Id>5</Id>" followed by a line break is the step, because
  // the node with Id 5 has its Desp on the same line. An empty list leaves kBank as it is.
  std::vector<std::pair<std::string, std::string>> edits;
  // With 1 the Debug section of a node marked IsDebug is read and its faults count. The two cases
  // that rename that section differ in this value alone, and only the one with 1 expects errors.
  uint32_t virtualMode;
  // The result is stated apart from the lines because a build may print errors and still return 1,
  // as the node cases do.
  int result;
  // The complete output in order, progress lines included, so that an extra or missing line fails
  // the case as well.
  std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FaultCase& fault, std::ostream* os) { *os << fault.name; }

// The rows follow the readers from the root inwards: head, segments, functions, trades,
// dictionaries, steps, nodes and debug texts, and then the names that must suit Python. A step is
// named by its place in the list in some lines and by its Id in others: the first step is Step[0]
// when its section fails, but Step[5] when its Implementation is missing.
const std::vector<FaultCase>& FaultCases() {
  // The table is built on the first call and reads kTradeFailedTail through TradeFault, so that
  // vector has to stay a namespace-scope object defined above it. Among its limits, 127 is refused
  // as a step Id or jump and 1023 as a node Id, and a step Id of -1 is printed unsigned as
  // 4294967295. A node whose Target cannot form a Python name uses StepFault, not NodeFault: it
  // fails the whole build, unlike a node with a missing value.
  static const std::vector<FaultCase> cases = {
      {"Sound", {}, 1, 1, {kCompiling, kPreprocessing, kProcessed, kCompiled}},
      {"NoRoot",
       {{"<Project>", "<Projects>"}, {"</Project>", "</Projects>"}},
       0,
       0,
       {"ERROR: CODE=422 DESP=ERROR: Read Root Section [Project] failed"}},
      {"HeadValue",
       {{"<Author>Li</Author>", ""}},
       0,
       0,
       {"ERROR: Read [Project].Author failed",
        "ERROR: CODE=435 DESP=ERROR: Read [Project].Head failed"}},
      {"NoSegments",
       {{"<Segments>", "<Segs>"}, {"</Segments>", "</Segs>"}},
       0,
       0,
       {kCompiling,
        "ERROR: CODE=543 DESP=Read Section [Project].Segments failed",
        "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}},
      // Every value of a segment is found in its nested records too, so
      // the segment that lacks one holds nothing else.
      {"SegmentValue",
       {{"<Total>1</Total>\n    <Segment>", "<Total>2</Total>\n    <Segment>"},
        {"</Segment>", "</Segment><Segment><Name>Bare</Name></Segment>"}},
       0,
       0,
       {kCompiling, kPreprocessing, kProcessed,
        "ERROR: CODE=623 DESP=Read [ Project.Segments.Segment[1].Desp ] failed",
        "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[1] ] "
        "failed",
        "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
        "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}},
      {"NoPyFunctions",
       {{"<PyFunctions>", "<PyFuncs>"}, {"</PyFunctions>", "</PyFuncs>"}},
       0,
       0,
       {kCompiling, kPreprocessing,
        "ERROR: CODE=679 DESP=Read Section [ Segment[0].PyFunctions ] failed",
        "ERROR: CODE=633 DESP=Read [ Project.Segments.Segment[0].PyFunctions ] "
        "failed",
        "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] "
        "failed",
        "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
        "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}},
      {"FunctionValue",
       {{"<CreateDate>fc</CreateDate>", ""}},
       0,
       0,
       {kCompiling, kPreprocessing,
        "ERROR: CODE=763 DESP=Read [ PyFunctions.PyFunction[0].CreateDate ] "
        "failed",
        "ERROR: CODE=701 DESP=Read Section [ PyFunctions.PyFunction[0] ] "
        "failed",
        "ERROR: CODE=711 DESP=Segment[0].PyFunctions Member Total Incorrect",
        "ERROR: CODE=633 DESP=Read [ Project.Segments.Segment[0].PyFunctions ] "
        "failed",
        "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] "
        "failed",
        "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
        "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}},
      {"FunctionWithoutData",
       {{"<Data>70617373</Data>", ""}},
       0,
       0,
       {kCompiling, kPreprocessing,
        "ERROR: CODE=777 DESP=Read [ PyFunctions.PyFunction[0].ModifyDate ] "
        "failed",
        "ERROR: CODE=701 DESP=Read Section [ PyFunctions.PyFunction[0] ] "
        "failed",
        "ERROR: CODE=711 DESP=Segment[0].PyFunctions Member Total Incorrect",
        "ERROR: CODE=633 DESP=Read [ Project.Segments.Segment[0].PyFunctions ] "
        "failed",
        "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] "
        "failed",
        "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
        "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}},
      {"NoTFDS",
       {{"<TFDS>", "<Trades>"}, {"</TFDS>", "</Trades>"}},
       0,
       0,
       {kCompiling, kPreprocessing,
        "ERROR: CODE=825 DESP=Read Section [ Segment[0].TFDS ] failed",
        "ERROR: CODE=639 DESP=Read [ Project.Segments.Segment[0].TFDS ] failed",
        "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] ] "
        "failed",
        "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
        "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}},
      {"TradeValue",
       {{"<ModifyDate>tm</ModifyDate>", ""}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=916 DESP=Read [ TFDS.Trade[0].ModifyDate ] failed"})},
      {"NoRefDicts",
       {{"<RefDicts>", "<Dicts>"}, {"</RefDicts>", "</Dicts>"}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=965 DESP=Read Section [ Trade.RefDicts ] failed",
            "ERROR: CODE=922 DESP=Read [ TFDS.Trade[0].RefDicts ] failed"})},
      {"NoRequest",
       {{"<Request>", "<Req>"}, {"</Request>", "</Req>"}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=1078 DESP=Read Section [ "
            "Trade.RefDicts.Context.Request ] failed",
            "ERROR: CODE=1038 DESP=Read Section [ "
            "Trade.RefDicts.Context.Request ] failed",
            "ERROR: CODE=988 DESP=Read Section [ RefDicts.Context[0] ] failed",
            "ERROR: CODE=997 DESP=RefDicts Total Incorrect",
            "ERROR: CODE=922 DESP=Read [ TFDS.Trade[0].RefDicts ] failed"})},
      {"ResponseField",
       {{"<Outside>BAL</Outside>", ""}},
       0,
       0,
       TradeFault(
           {"ERROR: Read [Field].Outside failed",
            "ERROR: CODE=1168 DESP=Read Section [ RefDicts.Respon.Field[0] ] "
            "failed",
            "ERROR: CODE=1178 DESP=Request Fields Member Total Incorrect",
            "ERROR: CODE=1044 DESP=Read Section [ "
            "Trade.RefDicts.Context.Respon ] failed",
            "ERROR: CODE=988 DESP=Read Section [ RefDicts.Context[0] ] failed",
            "ERROR: CODE=997 DESP=RefDicts Total Incorrect",
            "ERROR: CODE=922 DESP=Read [ TFDS.Trade[0].RefDicts ] failed"})},
      {"NoResponse",
       {{"<Respon>", "<Resp>"}, {"</Respon>", "</Resp>"}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=1145 DESP=Read Section [ Trade.RefDicts.Respon ] "
            "failed",
            "ERROR: CODE=1044 DESP=Read Section [ "
            "Trade.RefDicts.Context.Respon ] failed",
            "ERROR: CODE=988 DESP=Read Section [ RefDicts.Context[0] ] failed",
            "ERROR: CODE=997 DESP=RefDicts Total Incorrect",
            "ERROR: CODE=922 DESP=Read [ TFDS.Trade[0].RefDicts ] failed"})},
      {"NoRegulation",
       {{"<Regulation>", "<Rules>"}, {"</Regulation>", "</Rules>"}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=1279 DESP=Read Section [ Trade[0].Regulation ] failed",
            "ERROR: CODE=929 DESP=Read [ TFDS.Trade[0].Steps ] failed"})},
      {"NoSteps",
       {{"<Steps>", "<Stairs>"}, {"</Steps>", "</Stairs>"}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=1287 DESP=Read Section [ Trade[0].Regulation.Steps ] "
            "failed",
            "ERROR: CODE=929 DESP=Read [ TFDS.Trade[0].Steps ] failed"})},
      {"StepValue",
       {{"<RefImpl>unused.ref</RefImpl>", ""}},
       0,
       0,
       StepFault({"ERROR: Read [ Regulation.Steps.Step[0].RefImpl ] failed"})},
      {"StepIdRange",
       {{"<Id>5</Id>\n", "<Id>127</Id>\n"}},
       0,
       0,
       StepFault({"ERROR: Step Id(127) out of Range(1~127)"})},
      {"NegativeStepId",
       {{"<Id>5</Id>\n", "<Id>-1</Id>\n"}},
       0,
       0,
       StepFault({"ERROR: Step Id(4294967295) out of Range(1~127)"})},
      {"TrueJumpRange",
       {{"<True>3</True>", "<True>127</True>"}},
       0,
       0,
       StepFault({"ERROR: TRUE JUMP ID(127) out of Range(1~127)"})},
      {"FalseJumpRange",
       {{"<True>3</True>\n                <False>0</False>",
         "<True>3</True><False>300</False>"}},
       0,
       0,
       StepFault({"ERROR: FALSE JUMP ID(300) out of Range(1~127)"})},
      {"NoImplementation",
       {{"<Implementation>\n                  <Usage>1</Usage>",
         "<Impl><Usage>1</Usage>"},
        {"</Nodes>\n                </Implementation>", "</Nodes></Impl>"}},
       0,
       0,
       StepFault(
           {"ERROR: Read [ Regulation.Steps.Step[5].Implementation ] failed"})},
      {"NoNodes",
       {{"<Nodes>", "<NodeSet>"}, {"</Nodes>", "</NodeSet>"}},
       0,
       0,
       StepFault({"ERROR: CODE=1548 DESP=Read Section [ "
                  "Trade.Implementation.Nodes ] failed",
                  "ERROR: Read [ Regulation.Steps.Step[5].Implementation.Nodes "
                  "] failed"})},
      {"NodeIdRange",
       {{"<Id>3</Id><Desp>done</Desp>", "<Id>1023</Id><Desp>done</Desp>"}},
       0,
       1,
       NodeFault({"ERROR: CODE=1743 DESP=Node Id(1023) out of Range(1~1023)"})},
      {"NodeDesp",
       {{"<Desp>done</Desp>", ""}},
       0,
       1,
       NodeFault({"ERROR: CODE=1750 DESP=Read Node[3].Desp failed"})},
      {"NodeTarget",
       {{"<Target>done</Target>", ""}},
       0,
       1,
       NodeFault({"ERROR: CODE=1764 DESP=Read Node[3].Target failed"})},
      {"NodeInArgs",
       {{"<Target>done</Target>\n                      "
         "<Type>3</Type><Level>0</Level><Style>0</Style>\n"
         "                      <InArgs><Total>0</Total></InArgs>",
         "<Target>done</Target><Type>3</Type>"}},
       0,
       1,
       NodeFault({"ERROR: CODE=1939 DESP=Read Section [ Node.Inargs ] failed",
                  "ERROR: CODE=1850 DESP=Read Node[3].InArgs failed"})},
      {"NodeOutArgs",
       {{"<OutArgs><Total>1</Total><Arg>x &gt; y</Arg></OutArgs>", ""}},
       0,
       1,
       NodeFault({"ERROR: CODE=2001 DESP=Read Section [ Node.OutArgs ] failed",
                  "ERROR: CODE=1856 DESP=Read Node[2].OutArgs failed"})},
      {"NodeLogic",
       {{"<Logic><Total>2</Total><RET0>4</RET0><RET1>3</RET1></Logic>", ""}},
       0,
       1,
       NodeFault({"ERROR: CODE=2052 DESP=Read Section [ Node.Logic ] failed",
                  "ERROR: CODE=1862 DESP=Read Node[2].Logic failed"})},
      {"InArgsTotal",
       {{"<InArgs><Total>2</Total>", "<InArgs><Total>3</Total>"}},
       0,
       1,
       NodeFault({"ERROR: CODE=1966 DESP=Read Section [ Node.Inargs Total "
                  "error ] failed",
                  "ERROR: CODE=1850 DESP=Read Node[2].InArgs failed"})},
      {"OutArgsTotal",
       {{"<OutArgs><Total>1</Total>", "<OutArgs><Total>2</Total>"}},
       0,
       1,
       NodeFault({"ERROR: CODE=2017 DESP=Read Section [ Node.OutArgs Total "
                  "error ] failed",
                  "ERROR: CODE=1856 DESP=Read Node[2].OutArgs failed"})},
      {"MultiEntry",
       {{"<Type>3</Type>", "<Type>2</Type>"}},
       0,
       1,
       NodeFault({"ERROR: CODE=1875 DESP=Multi-Entry not allowed"})},
      {"MultiExceptionDefault",
       {{"<Type>3</Type>", "<Type>6</Type>"},
        {"<Type>4</Type>", "<Type>6</Type>"}},
       0,
       1,
       NodeFault(
           {"ERROR: CODE=1902 DESP=Multi-Exception Default not allowed"})},
      {"DebugSectionMissing",
       {{"<Debug>", "<Dbg>"}, {"</Debug>", "</Dbg>"}},
       1,
       1,
       NodeFault({"ERROR: CODE=1611 DESP=Read Section [ Node.Debug ] failed",
                  "ERROR: CODE=1789 DESP=Read Node[2].Debug Mode failed"})},
      {"DebugSectionIgnoredOutsideVirtualMode",
       {{"<Debug>", "<Dbg>"}, {"</Debug>", "</Dbg>"}},
       0,
       1,
       {kCompiling, kPreprocessing, kProcessed, kCompiled}},
      {"DebugReturnMissing",
       {{"<Return>#4142</Return>", ""}},
       1,
       1,
       NodeFault({"ERROR: CODE=1620 DESP=Read Node[2].Return failed",
                  "ERROR: CODE=1789 DESP=Read Node[2].Debug Mode failed"})},
      {"DebugReturnOddHex",
       {{"<Return>#4142</Return>", "<Return>#414</Return>"}},
       1,
       1,
       NodeFault({"ERROR: CODE=1629 DESP=Read Node[2].Return failed",
                  "ERROR: CODE=1789 DESP=Read Node[2].Debug Mode failed"})},
      {"DebugCodeOddHex",
       {{"<Code>#793d32</Code>", "<Code>#793d3</Code>"}},
       1,
       1,
       NodeFault({"ERROR: CODE=1680 DESP=Read Node[2].Return failed",
                  "ERROR: CODE=1789 DESP=Read Node[2].Debug Mode failed"})},
      {"DebugCodesMissing",
       {{"<Codes>", "<Lines>"}, {"</Codes>", "</Lines>"}},
       1,
       1,
       NodeFault(
           {"ERROR: CODE=1652 DESP=Read Section [ Node.Debug.Codes ] failed",
            "ERROR: CODE=1789 DESP=Read Node[2].Debug Mode failed"})},
      // Texts the script makes Python names of; a name the script could
      // not load fails the build, a node's too.
      {"TradeNameNotAPythonName",
       {{"<Name>Q100</Name>", "<Name>Q-100</Name>"}},
       0,
       0,
       TradeFault({"ERROR: CODE=898 DESP=TFDS.Trade[0].Name(Q-100) cannot "
                   "form a Python name"})},
      {"StepReferenceNotAPythonName",
       {{"<RefImpl>pkg.comp</RefImpl>", "<RefImpl>pkg.comp.v2</RefImpl>"}},
       0,
       0,
       TradeFault(
           {"ERROR: CODE=1303 DESP=Regulation.Steps.Step[3].RefImpl("
            "pkg.comp.v2) cannot form a Python name",
            "ERROR: CODE=1310 DESP=Read Section [ Steps.Step[1] ] failed",
            "ERROR: CODE=1320 DESP=Steps.Step Member Total Incorrect",
            "ERROR: CODE=929 DESP=Read [ TFDS.Trade[0].Steps ] failed"})},
      {"NodeTargetNotAPythonName",
       {{"<Target>pkg.entry</Target>", "<Target>pkg.entry.v2</Target>"}},
       0,
       0,
       StepFault({"ERROR: CODE=1768 DESP=Node[5].Target(pkg.entry.v2) cannot "
                  "form a Python name",
                  "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed",
                  "ERROR: Read [ Regulation.Steps.Step[5].Implementation.Nodes "
                  "] failed"})},
  };
  return cases;
}

// Carries no state of its own; the case reaches the test body through GetParam.
class ReaderFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ReaderFaultTest, PrintsTheChainOfLines) {
  const FaultCase& fault = GetParam();
  // The build has already run when the constructor returns, so the checks below only look at its
  // output and result.
  ModelBuild build(Edit(kBank, fault.edits), fault.virtualMode);
  // The lines are compared as one text. Both checks are EXPECT, so a wrong chain does not hide a
  // wrong result.
  EXPECT_EQ(Lines(fault.lines), build.out());
  EXPECT_EQ(fault.result, build.result());
}

// Runs the test once for each row of the table, so a new fault needs only a new row.
INSTANTIATE_TEST_SUITE_P(Chains, ReaderFaultTest,
                         ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           // Without this function GoogleTest would number the cases, and
                           // inserting a row would rename those after it.
                           return std::string(info.param.name);
                         });

// The example chain of the document format: a Field without Name as the
// first request field of the first context of the first trade.
TEST(ReaderChainTest, FieldWithoutNameFailsEveryEnclosingLevel) {
  // A field has no nested records from which a Name could be borrowed, so removing its own makes
  // the value truly missing. In a segment or trade the search would find the name of something
  // further in.
  ModelBuild build(Edit(kBank, {{"<Name>acct</Name>", ""}}));
  EXPECT_EQ(0, build.result());
  // After the two progress lines and the field's own line come four containers: Request, RefDicts,
  // TFDS and Segments. Each adds three lines, for the member that failed, for the total that no
  // longer matches and for the owner that could not read the section. That makes 3 + 4 * 3 = 15
  // lines.
  EXPECT_EQ(
      Lines({kCompiling, kPreprocessing, "ERROR: Read [Field].Name failed",
             "ERROR: CODE=1101 DESP=Read Section [ RefDicts.Request.Field[0] ] "
             "failed",
             "ERROR: CODE=1111 DESP=Request Fields Member Total Incorrect",
             "ERROR: CODE=1038 DESP=Read Section [ "
             "Trade.RefDicts.Context.Request ] failed",
             "ERROR: CODE=988 DESP=Read Section [ RefDicts.Context[0] ] failed",
             "ERROR: CODE=997 DESP=RefDicts Total Incorrect",
             "ERROR: CODE=922 DESP=Read [ TFDS.Trade[0].RefDicts ] failed",
             "ERROR: CODE=847 DESP=Read Section [ TFDS.Trade[0] ] failed",
             "ERROR: CODE=857 DESP=Segment[0].TFDS Member Total Incorrect",
             "ERROR: CODE=639 DESP=Read [ Project.Segments.Segment[0].TFDS ] "
             "failed",
             "ERROR: CODE=566 DESP=Read Section [ Project.Segments.Segment[0] "
             "] failed",
             "ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
             "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}),
      build.out());
}

// Segments given as "<Segment><Name>N</Name><Desp>D</Desp>...</Segment>",
// each with empty containers.
std::string SegmentsDocument(const std::string& total,
                             const std::vector<std::string>& segments) {
  // All five head values are present, so a failure in these documents comes from the segments. The
  // total is taken as text and not derived from the list, which lets a test state a wrong or empty
  // count.
  std::string text =
      "<Project><Name>P</Name><Desp>PD</Desp><Author>A</Author>"
      "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate><Segments><Total>" +
      total + "</Total>";
  for (const std::string& segment : segments) text += segment;
  return text + "</Segments></Project>";
}

// Both sections have to be there, since a segment without PyFunctions or TFDS fails, but a Total
// of 0 is enough for each. The description is the name with a d added: "A" gives "Ad", which
// SegmentLines expects in its progress line.
std::string EmptySegment(const std::string& name) {
  return "<Segment><Name>" + name + "</Name><Desp>" + name +
         "d</Desp><PyFunctions><Total>0</Total></PyFunctions>"
         "<TFDS><Total>0</Total></TFDS></Segment>";
}

// P and PD are the head's Name and Desp as SegmentsDocument writes them; the two have to change
// together.
const char kBareCompiling[] = "ZEMC:Compiling Project P(PD) to Object......!";

// The two progress lines of a segment made by EmptySegment with the same name. They come as one
// text, so that tests can join several segments with + in the order of the document.
std::string SegmentLines(const std::string& name) {
  return Lines(
      {"ZEMC:Pre-processing Segment " + name + "(" + name + "d)......!",
       kProcessed});
}

// An empty Total counts as 0, and with 0 the members are not read at all: no segment line is
// expected although two sound segments are there. The container itself is still created, empty, so
// code that walks the model meets a list without members and not a null list.
TEST(CountedContainerTest, TotalZeroIgnoresTheMembers) {
  for (const char* total : {"0", ""}) {
    ModelBuild build(
        SegmentsDocument(total, {EmptySegment("A"), EmptySegment("B")}));
    EXPECT_EQ(1, build.result());
    EXPECT_EQ(Lines({kBareCompiling, kCompiled}), build.out());
    // ASSERT stops here on null, because the next two lines read through the pointer.
    ASSERT_NE(nullptr, build.project()->Segments);
    EXPECT_EQ(0u, build.project()->Segments->Count);
    EXPECT_EQ(nullptr, build.project()->Segments->First);
  }
}

// Reading does not stop once Total is reached: all three segments print their lines, and only then
// is the count of 3 held against the stated 2. The refusal therefore comes after the lines of
// members that were themselves sound.
TEST(CountedContainerTest, MembersBeyondTotalAreReadThenRefused) {
  ModelBuild build(SegmentsDocument(
      "2", {EmptySegment("A"), EmptySegment("B"), EmptySegment("C")}));
  EXPECT_EQ(0, build.result());
  EXPECT_EQ(
      Lines({kBareCompiling}) + SegmentLines("A") + SegmentLines("B") +
          SegmentLines("C") +
          Lines({"ERROR: CODE=575 DESP=lpSegments Member Total Incorrect",
                 "ERROR: CODE=443 DESP=ERROR: Read [Project].Segments failed"}),
      build.out());
  // The project can still be read after the failure, because ReadProject hands it out before its
  // segments are read.
  EXPECT_EQ(nullptr, build.project()->Segments)
      << "a refused list is never attached";
}

// What counts is how many members were read, not how many were tried. The second segment fails and
// prints its lines, but the one good segment matches the Total of 1, so no line about the total
// follows and the build succeeds. With a Total of 2 the same document would be refused, as the
// case SegmentValue shows.
TEST(CountedContainerTest, MemberFailingAfterTotalLeavesAnAcceptedList) {
  ModelBuild build(SegmentsDocument(
      "1", {EmptySegment("A"), "<Segment><Desp>no name</Desp></Segment>"}));
  EXPECT_EQ(1, build.result());
  // The failing segment has no progress line, since that is printed only after Name and Desp are
  // read. It is called Segment[1] after its place in the document.
  EXPECT_EQ(Lines({kBareCompiling}) + SegmentLines("A") +
                Lines({"ERROR: CODE=616 DESP=Read [ "
                       "Project.Segments.Segment[1].Name ] failed",
                       "ERROR: CODE=566 DESP=Read Section [ "
                       "Project.Segments.Segment[1] ] failed",
                       kCompiled}),
            build.out());
  // Members turns the linked list into a vector in list order, so positions in it are not document
  // positions.
  std::vector<Segment*> segments = Members(build.project()->Segments);
  // The size is asserted before the element is used, because indexing an empty vector would be
  // undefined.
  ASSERT_EQ(1u, segments.size());
  EXPECT_STREQ("A", segments[0]->Name);
}

// Members are put at the front of the list, so walking from First meets them in reverse: C with
// Index 2, then B, then A with Index 0. Code that needs the order of the document has to go by
// Index or walk the list backwards.
TEST(ModelTest, ListsHoldTheNewestMemberFirst) {
  ModelBuild build(SegmentsDocument(
      "3", {EmptySegment("A"), EmptySegment("B"), EmptySegment("C")}));
  ASSERT_EQ(1, build.result());
  std::vector<Segment*> segments = Members(build.project()->Segments);
  ASSERT_EQ(3u, segments.size());
  EXPECT_STREQ("C", segments[0]->Name);
  EXPECT_EQ(2u, segments[0]->Index);
  EXPECT_STREQ("B", segments[1]->Name);
  EXPECT_STREQ("A", segments[2]->Name);
  EXPECT_EQ(0u, segments[2]->Index);
  // Total is the number the document states and Count the number of members attached. In an
  // accepted list with a Total above 0 the two agree.
  EXPECT_EQ(3u, build.project()->Segments->Total);
  EXPECT_EQ(3u, build.project()->Segments->Count);
}

// Follows the First pointers from the segment down to the fields and compares the values with
// those in kBank. Each list on that path has a single member there, so First is that member
// whatever the order of the list.
TEST(ModelTest, HeadAndDictionariesKeepTheirValues) {
  ModelBuild build(kBank);
  // On failure the printed lines are shown, which tell which reader gave up. The test must not go
  // on then, because the pointers below may be null.
  ASSERT_EQ(1, build.result()) << build.out();
  const zemc::ProjectHead* head = build.project()->Head;
  ASSERT_NE(nullptr, head);
  EXPECT_STREQ("Bank", head->Name);
  EXPECT_STREQ("Bank trades", head->Desp);
  EXPECT_STREQ("Li", head->Author);
  EXPECT_STREQ("2024-01-01", head->CreateDate);
  EXPECT_STREQ("2024-02-01", head->ModifyDate);

  // The pointers from here on are followed without checks; a successful build of kBank has filled
  // each of them.
  Segment* segment = build.project()->Segments->First;
  Trade* trade = segment->TFDS->First;
  EXPECT_STREQ("Q100", trade->Name);
  EXPECT_STREQ("tm", trade->ModifyDate);
  Context* context = trade->RefDicts->First;
  EXPECT_EQ(7, context->Id);
  EXPECT_STREQ("ctx", context->Desp);
  Field* request = context->Request->First;
  EXPECT_STREQ("acct", request->Name);
  EXPECT_STREQ("ACCT", request->Outside);
  EXPECT_STREQ("account", request->Desp);
  // The request field states all three integers, and the values differ from the 0 that a missing
  // one would give, except that Type and Optional are both 1 and cannot be told apart here.
  EXPECT_EQ(1, request->Type);
  EXPECT_EQ(20, request->Length);
  EXPECT_EQ(1, request->Optional);
  EXPECT_STREQ("none", request->Default);
  // The response field in kBank leaves out Type, Length and Optional but has its four texts, so it
  // shows that only the texts are required.
  Field* response = context->Respon->First;
  EXPECT_STREQ("bal", response->Name);
  EXPECT_EQ(0, response->Type) << "a missing integer reads as 0";
}

// Fields carry a Desp of their own, so only a context without fields has
// none to borrow.
TEST(ModelTest, ContextWithoutDespIsAccepted) {
  // Works on a copy, since kBank is a constant shared by the other tests.
  std::string bank = kBank;
  // Cuts from the context's own Desp up to its closing tag and puts two empty sections there.
  // kBank has one context, so the first closing tag is the right one. Should kBank lose the Desp
  // text, find would return npos and replace would throw.
  size_t from = bank.find("<Desp>ctx</Desp>");
  size_t to = bank.find("</Context>");
  ModelBuild build(bank.replace(
      from, to - from,
      "<Request><Total>0</Total></Request><Respon><Total>0</Total></Respon>"));
  ASSERT_EQ(1, build.result()) << build.out();
  Context* context =
      build.project()->Segments->First->TFDS->First->RefDicts->First;
  EXPECT_EQ(7, context->Id);
  // Null is how a missing Desp looks in the model, unlike an empty one, so code that prints it has
  // to expect null.
  EXPECT_EQ(nullptr, context->Desp);
}

// Records what the value search does with a late value: it takes the first Name in document order,
// nested records included. The segment's Core stands before Late, so the project is called Core
// and no line is printed. A head value therefore has to come before Segments to be found reliably.
TEST(ModelTest, ProjectNameAfterSegmentsIsTakenFromTheFirstSegment) {
  ModelBuild build(
      Edit(kBank, {{"<Name>Bank</Name>", ""},
                   {"</Segments>", "</Segments><Name>Late</Name>"}}));
  ASSERT_EQ(1, build.result()) << build.out();
  EXPECT_STREQ("Core", build.project()->Head->Name);
}

// An element without text and one holding only spaces both read as an empty text, not as null. The
// readers refuse null alone, so such a head is accepted.
TEST(ModelTest, EmptyValuesAreTextsAndOnlyMissingOnesFail) {
  ModelBuild build(
      Edit(kBank, {{"<Desp>Bank trades</Desp>", "<Desp></Desp>"},
                   {"<Author>Li</Author>", "<Author>  </Author>"}}));
  ASSERT_EQ(1, build.result()) << build.out();
  EXPECT_STREQ("", build.project()->Head->Desp);
  EXPECT_STREQ("", build.project()->Head->Author);
}

// Decoding never fails the build: each row expects result 1, whatever the digits are. In the first
// row 70, 61, 73 and 73 become p, a, s and s. The second shows that the capital E is taken as a
// digit. In the fourth, ZZ ends the decoding after "pa", and the sound pair 73 behind it is
// dropped.
TEST(ModelTest, FunctionDataIsDecodedFromHexadecimalPairs) {
  struct {
    const char* data;
    const char* source;
  } cases[] = {
      {"70617373", "pass"},
      {"7072696E742027686927", "print 'hi'"},
      {"707", ""},         // odd length: empty source, no message
      {"7061ZZ73", "pa"},  // stops at the first bad pair
      {"", ""},
  };
  for (const auto& c : cases) {
    // Each row gets a build of its own, since the decoded text lives as long as the build that
    // read it.
    ModelBuild build(
        Edit(kBank, {{"<Data>70617373</Data>", Element("Data", c.data)}}));
    ASSERT_EQ(1, build.result()) << build.out();
    PyFunction* function = build.project()->Segments->First->PyFunctions->First;
    EXPECT_STREQ(c.source, function->Data) << c.data;
    // The other values are checked as well, to show that decoding replaces Data and nothing else.
    EXPECT_STREQ("Hello", function->Name);
    EXPECT_EQ(0u, function->Index);
  }
}

// Every allocation of a build fails in turn: each run reports the site's
// code (a decoded debug text reports it with the Return wording; a copied
// text with the copy's own code, then the value it could not read), fails
// and ends with a line of BuildProjectObject; none crashes.
TEST(AllocationFailureTest, EverySiteReportsItsCode) {
  // Virtual mode is on, so that the debug node's texts are copied and decoded too; without it
  // their allocations would not be among those tried.
  ModelBuild sound(kBank, 1);
  ASSERT_EQ(1, sound.result());
  const uint32_t allocations = sound.allocations();
  // Guards the loop below: if the count came back as 0 or very small, few runs would be made and
  // little would be shown.
  ASSERT_GT(allocations, 40u);

  // Collected over all runs. Many allocations share a site, so a set is used and each code counts
  // once.
  std::set<unsigned> codes;
  // Run n lets the n-th allocation fail. The last run names one allocation more than the build
  // makes, so nothing fails in it and it has to succeed, which shows that the count was complete.
  for (uint32_t n = 1; n <= allocations + 1; ++n) {
    ModelBuild build(kBank, 1, n);
    const std::string& out = build.out();
    size_t at = 0;
    // One run may print several error lines, so each is looked at. Moving on by one character
    // after a match keeps the search from finding the same line again.
    while ((at = out.find("ERROR: CODE=", at)) != std::string::npos) {
      unsigned code = 0;
      char text[64] = {};
      // Reads at most 63 characters, which leaves room for the terminator in the 64 of text. Only
      // the wording of an allocation failure or of a failed Return is kept, so the lines of the
      // enclosing levels, such as 566 or 575, do not enter the set.
      if (std::sscanf(out.c_str() + at, "ERROR: CODE=%u DESP=%63[^\n]", &code,
                      text) == 2 &&
          (std::strcmp(text, "Allocate Memory failure!") == 0 ||
           std::strstr(text, "].Return failed") != nullptr)) {
        codes.insert(code);
      }
      ++at;
    }
    if (n > allocations) {
      // The run past the last allocation adds no code, and the checks for a failed build do not
      // apply to it.
      EXPECT_EQ(1, build.result()) << out;
      continue;
    }
    // A refused allocation fails the build even inside a node, where a missing value would only
    // end the node list.
    EXPECT_EQ(0, build.result()) << "run " << n << ":\n" << out;
    EXPECT_EQ(std::string::npos, out.find(kCompiled)) << "run " << n;
    // The output ends with a line break, so the search starts one character before it and finds
    // the break ahead of the last line. If there is only one line, rfind returns npos, and adding
    // 1 gives 0, which takes the whole output.
    std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    // These are the lines ReadProject itself prints for a project that was not allocated, a head
    // that failed and segments that failed. Its final check for refused memory returns without a
    // line, so a run stopped only there would end with the segment's processed line and fail this
    // check.
    EXPECT_TRUE(last.find("CODE=429 ") != std::string::npos ||
                last.find("CODE=435 ") != std::string::npos ||
                last.find("CODE=443 ") != std::string::npos)
        << "run " << n << ":\n"
        << out;
  }
  // 1620: the Return text itself could not be copied.
  const std::set<unsigned> sites = {429,  472,  550,  608,  686,  742,
                                    784,  832,  886,  906,  972,  1028,
                                    1085, 1152, 1207, 1294, 1301, 1556,
                                    1563, 1620, 1636, 1687, 1735, 1946,
                                    2143, 2177};
  // Equality works both ways: a new allocation site that reports a code of its own has to be added
  // to the list, and a listed site that kBank no longer reaches makes the test fail too.
  EXPECT_EQ(sites, codes);
}

}  // namespace
}  // namespace zemc_test
