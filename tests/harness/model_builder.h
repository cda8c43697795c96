// Test support for the script and trade writers: a project compiler whose
// messages are captured, a model built by hand in its pool, and the written
// script read back as UTF-8.
#ifndef ZEMC_TESTS_HARNESS_MODEL_BUILDER_H_
#define ZEMC_TESTS_HARNESS_MODEL_BUILDER_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "model/project.h"
#include "harness/harness.h"
#include "project/project_compiler.h"

namespace zemc_test {

using namespace zemc;

// A compiler whose message lines are kept in memory; its kind chooses the
// codes they carry.
template <class Compiler>
class CapturedCompilerOf {
 public:
  explicit CapturedCompilerOf(FaultPlan faults = {}) {
    messages_ = open_memstream(&buffer_, &size_);
    compiler_ = std::make_unique<Compiler>(messages_, faults);
  }
  ~CapturedCompilerOf() {
    compiler_.reset();
    std::fclose(messages_);
    std::free(buffer_);
  }
  Compiler& operator*() { return *compiler_; }
  Compiler* operator->() { return compiler_.get(); }
  std::string Messages() {
    std::fflush(messages_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* messages_ = nullptr;
  std::unique_ptr<Compiler> compiler_;
};

using CapturedCompiler = CapturedCompilerOf<ProjectCompiler>;

// Builds model records in a compiler's pool the way the readers link them:
// every list keeps its newest member first.
class ModelBuilder {
 public:
  explicit ModelBuilder(ProjectCompiler& compiler) : compiler_(compiler) {}

  char* Text(const char* text) {
    return compiler_.CopyToPool(text, static_cast<uint32_t>(std::strlen(text)));
  }

  Project* NewProject(const char* name = "PRJ", const char* desp = "project",
                      const char* author = "author",
                      const char* created = "2024-01-01",
                      const char* modified = "2024-01-02") {
    Project* project = compiler_.pool.New<Project>();
    project->Head = compiler_.pool.New<ProjectHead>();
    project->Head->Name = Text(name);
    project->Head->Desp = Text(desp);
    project->Head->Author = Text(author);
    project->Head->CreateDate = Text(created);
    project->Head->ModifyDate = Text(modified);
    project->Segments = compiler_.pool.New<MemberList<Segment>>();
    compiler_.project = project;
    return project;
  }

  Segment* AddSegment(Project* project, const char* name, const char* desp) {
    Segment* segment = compiler_.pool.New<Segment>();
    segment->Name = Text(name);
    segment->Desp = Text(desp);
    segment->PyFunctions = compiler_.pool.New<MemberList<PyFunction>>();
    segment->TFDS = compiler_.pool.New<MemberList<Trade>>();
    Push(project->Segments, segment);
    return segment;
  }

  PyFunction* AddFunction(Segment* segment, const char* name,
                          const char* desp, const char* data) {
    PyFunction* function = compiler_.pool.New<PyFunction>();
    function->Name = Text(name);
    function->Desp = Text(desp);
    function->CreateDate = Text("2024-02-01");
    function->ModifyDate = Text("2024-02-02");
    function->Data = Text(data);
    Push(segment->PyFunctions, function);
    return function;
  }

  Trade* AddTrade(Segment* segment, const char* name, const char* desp,
                  const char* created = "2024-01-01",
                  const char* modified = "2024-01-01") {
    Trade* trade = compiler_.pool.New<Trade>();
    trade->Name = Text(name);
    trade->Desp = Text(desp);
    trade->CreateDate = Text(created);
    trade->ModifyDate = Text(modified);
    trade->Steps = compiler_.pool.New<StepTable>();
    Push(segment->TFDS, trade);
    return trade;
  }

  // A step as the regulation reader leaves it: stored under its Id, the
  // first one read is the entry, jumps refer to slots.
  Step* AddStep(Trade* trade, uint32_t id, const char* desp, uint32_t onTrue,
                uint32_t onFalse) {
    StepTable* steps = trade->Steps;
    Step* step = compiler_.pool.New<Step>();
    step->Id = id;
    step->Desp = Text(desp);
    step->True = onTrue;
    step->False = onFalse;
    step->IsFinal = onTrue == 0 && onFalse == 0;
    step->TrueSlot = onTrue < kStepSlots ? &steps->Slots[onTrue] : nullptr;
    step->FalseSlot = onFalse < kStepSlots ? &steps->Slots[onFalse] : nullptr;
    step->Index = steps->Count;
    steps->Slots[id] = step;
    if (steps->Entry == nullptr) steps->Entry = step;
    ++steps->Count;
    ++steps->Total;
    return step;
  }

  // A step implemented by a component; the component's entry is imported.
  Step* AddRefStep(Trade* trade, uint32_t id, const char* desp,
                   uint32_t onTrue, uint32_t onFalse, const char* module,
                   const char* method) {
    Step* step = AddStep(trade, id, desp, onTrue, onFalse);
    step->Quote = 1;
    step->HasRef = 1;
    step->RefModule = module != nullptr ? Text(module) : nullptr;
    step->RefMethod = method != nullptr ? Text(method) : nullptr;
    if (module != nullptr && method != nullptr) {
      AddImport(&trade->StepImports, 1, module, method);
    }
    return step;
  }

  // A step implemented by nodes, with an empty node table.
  Step* AddNodeStep(Trade* trade, uint32_t id, const char* desp,
                    uint32_t onTrue, uint32_t onFalse) {
    Step* step = AddStep(trade, id, desp, onTrue, onFalse);
    step->Usage = 1;
    NodeTable* table = compiler_.pool.New<NodeTable>();
    table->Ready = 1;
    table->SlotCount = kNodeSlots;
    table->Slots = compiler_.pool.NewArray<Node*>(kNodeSlots);
    step->Nodes = table;
    return step;
  }

  // A node stored as the node reader stores it; `next` is its RET1 target
  // (0 for none).
  Node* AddNode(Step* step, uint32_t id, uint32_t type, const char* desp,
                uint32_t next) {
    NodeTable* table = step->Nodes;
    Node* node = compiler_.pool.New<Node>();
    node->Present = 1;
    node->Id = id;
    node->Type = type;
    node->Desp = Text(desp);
    node->Logic[1] = next;
    node->NoLogic = next == 0;
    if (type == 2) table->Entry = node;
    if (type == 4 && table->FalseExit == nullptr) table->FalseExit = node;
    table->Slots[id] = node;
    ++table->Count;
    ++table->NodeTotal;
    return node;
  }

  ImportEntry* AddImport(ImportEntry** list, uint32_t isEntry,
                         const char* module, const char* method) {
    ImportEntry* entry = compiler_.pool.New<ImportEntry>();
    entry->IsEntry = isEntry;
    entry->Module = Text(module);
    entry->Method = Text(method);
    entry->Next = *list;
    *list = entry;
    return entry;
  }

 private:
  template <class T>
  void Push(MemberList<T>* list, T* member) {
    member->Index = list->Count;
    member->Next = list->First;
    list->First = member;
    ++list->Count;
    ++list->Total;
  }

  ProjectCompiler& compiler_;
};

// Runs WriteScript into a fresh file; the script comes back as UTF-8.
struct WrittenScript {
  int result = 0;
  std::string text;      // UTF-8, timestamps as written
  std::string messages;
};

inline WrittenScript WriteToFile(CapturedCompiler& compiler,
                                 const std::string& path) {
  WrittenScript written;
  written.result = compiler->WriteScript(path.c_str());
  written.text = GbkToUtf8(ReadFileBytes(path));
  written.messages = compiler.Messages();
  return written;
}

}  // namespace zemc_test

#endif  // ZEMC_TESTS_HARNESS_MODEL_BUILDER_H_
