// Helpers of the document-reader tests: a model built in-process from a
// document text, with the lines it printed, and small document builders.
#ifndef ZEMC_TESTS_HARNESS_READER_TEST_SUPPORT_H_
#define ZEMC_TESTS_HARNESS_READER_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"
#include "model/project.h"
#include "harness/model_builder.h"
#include "pipeline/document_kinds.h"
#include "pipeline/document_session.h"
#include "project/project_reader.h"

namespace zemc_test {

// Loads `document` from a file and reads its model, keeping the session
// (and so the model) alive for inspection.
class ModelBuild {
 public:
  explicit ModelBuild(const std::string& document, uint32_t virtualMode = 0,
                      uint32_t failAllocationAt = 0) {
    zemc_test::TempDir dir;
    std::string path = dir.File("source.xml");
    WriteFileBytes(path, document);
    EXPECT_EQ(0u, session_.document.Load(path.c_str(), *diag_));
    allocationsBefore_ = session_.pool.count;
    session_.pool.FailAllocationAt(failAllocationAt);
    zemc::ReaderContext ctx(session_.document, *diag_, session_.pool,
                            zemc::ScriptFlavour::kPython2, virtualMode != 0);
    result_ = zemc::ReadProject(ctx, &project_) ? 1 : 0;
    out_ = diag_.Messages();
  }
  ModelBuild(const ModelBuild&) = delete;
  ModelBuild& operator=(const ModelBuild&) = delete;

  int result() const { return result_; }
  const std::string& out() const { return out_; }
  zemc::Project* project() const { return project_; }
  uint32_t allocations() const {
    return session_.pool.count - allocationsBefore_;
  }

 private:
  CapturedDiagnostics diag_;
  zemc::DocumentSession<zemc::ProjectDocument> session_{nullptr};
  zemc::Project* project_ = nullptr;
  uint32_t allocationsBefore_ = 0;
  int result_ = 0;
  std::string out_;
};

// The members of a list from First along Next: reverse document order.
template <class T>
std::vector<T*> Members(const zemc::MemberList<T>* list) {
  std::vector<T*> members;
  if (list == nullptr) return members;
  for (T* member = list->First; member != nullptr; member = member->Next) {
    members.push_back(member);
  }
  return members;
}

inline std::vector<zemc::ImportEntry*> Imports(zemc::ImportEntry* first) {
  std::vector<zemc::ImportEntry*> entries;
  for (; first != nullptr; first = first->Next) entries.push_back(first);
  return entries;
}

// Lines joined, each ended by LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each `from` must occur exactly once in the document.
inline std::string Edit(
    std::string document,
    const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    size_t at = document.find(from);
    EXPECT_NE(std::string::npos, at) << "no " << from;
    if (at == std::string::npos) continue;
    EXPECT_EQ(std::string::npos, document.find(from, at + 1))
        << "more than one " << from;
    document.replace(at, from.size(), to);
  }
  return document;
}

inline std::string Element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

// One Node element; an empty part leaves that element out.
struct NodeXml {
  std::string id = Element("Id", "1");
  std::string desp = Element("Desp", "node");
  std::string target = Element("Target", "target");
  std::string type = Element("Type", "3");
  std::string level = Element("Level", "0");
  std::string style = Element("Style", "0");
  std::string isDebug;
  std::string debug;
  std::string inArgs = "<InArgs><Total>0</Total></InArgs>";
  std::string outArgs = "<OutArgs><Total>0</Total></OutArgs>";
  std::string logic = "<Logic><Total>0</Total></Logic>";

  std::string Text() const {
    return "<Node>" + id + desp + target + type + level + style + isDebug +
           debug + inArgs + outArgs + logic + "</Node>\n";
  }
};

inline NodeXml MakeNode(uint32_t id, uint32_t type,
                        const std::string& target = "target") {
  NodeXml node;
  node.id = Element("Id", std::to_string(id));
  node.type = Element("Type", std::to_string(type));
  node.target = Element("Target", target);
  return node;
}

// One Step element implemented by the given nodes, or by reference when
// `nodes` is empty and `usage` 0.
inline std::string StepXml(const std::string& id, const std::string& nodes,
                           const std::string& more = "") {
  return "<Step><Id>" + id + "</Id><Desp>step " + id +
         "</Desp><Quote>0</Quote><RefImpl>ref.impl</RefImpl><True>0</True>"
         "<False>0</False>" +
         more +
         "<Implementation><Usage>1</Usage><Nodes><NodeTotal>9</NodeTotal>\n" +
         nodes + "</Nodes></Implementation></Step>\n";
}

// A project with one segment and one trade "T" whose regulation holds the
// given Step elements under the given Total.
inline std::string ProjectWithSteps(const std::string& steps,
                                    const std::string& total = "1") {
  return "<Project><Name>P</Name><Desp>PD</Desp><Author>A</Author>"
         "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
         "<Segments><Total>1</Total><Segment><Name>S</Name><Desp>SD</Desp>\n"
         "<PyFunctions><Total>0</Total></PyFunctions>\n"
         "<TFDS><Total>1</Total><Trade><Name>T</Name><Desp>TD</Desp>"
         "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
         "<RefDicts><Total>0</Total></RefDicts>\n"
         "<Regulation><Steps><Total>" +
         total + "</Total>\n" + steps +
         "</Steps></Regulation></Trade></TFDS></Segment></Segments>"
         "</Project>\n";
}

// A project whose only step (Id 1) holds the given nodes.
inline std::string ProjectWithNodes(const std::string& nodes) {
  return ProjectWithSteps(StepXml("1", nodes));
}

// The lines of a successful build of ProjectWithSteps.
inline std::vector<std::string> StepsProjectOk() {
  return {"ZEMC:Compiling Project P(PD) to Object......!",
          "ZEMC:Pre-processing Segment S(SD)......!", "ZEMC:Segment Processed!",
          "ZEMC:Object Compiled!"};
}

// The only trade of a ProjectWithSteps build.
inline zemc::Trade* OnlyTrade(const ModelBuild& build) {
  zemc::Project* project = build.project();
  if (project == nullptr || project->Segments == nullptr ||
      project->Segments->First == nullptr ||
      project->Segments->First->TFDS == nullptr) {
    return nullptr;
  }
  return project->Segments->First->TFDS->First;
}

// The node table of step `stepId` of that trade.
inline zemc::NodeTable* StepNodes(const ModelBuild& build, uint32_t stepId) {
  zemc::Trade* trade = OnlyTrade(build);
  if (trade == nullptr || trade->Steps == nullptr) return nullptr;
  zemc::Step* step = trade->Steps->Slots[stepId];
  return step == nullptr ? nullptr : step->Nodes;
}

}  // namespace zemc_test

#endif  // ZEMC_TESTS_HARNESS_READER_TEST_SUPPORT_H_
