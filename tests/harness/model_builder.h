// Test support for the checks and the script writers: diagnostics whose
// lines are captured, a model built by hand in a pool, and the written
// script read back as UTF-8.
#ifndef ZEMC_TESTS_HARNESS_MODEL_BUILDER_H_
#define ZEMC_TESTS_HARNESS_MODEL_BUILDER_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "model/project.h"
#include "harness/harness.h"
#include "base/block_pool.h"
#include "base/script_stream.h"
#include "diag/diagnostics.h"
#include "pipeline/document_session.h"
#include "project/project_script_writer.h"
#include "script/writer_context.h"

namespace zemc_test {

using namespace zemc;

// A stream whose lines are kept in memory.
class CapturedMessages {
 public:
  CapturedMessages() { stream_ = open_memstream(&buffer_, &size_); }
  ~CapturedMessages() {
    std::fclose(stream_);
    std::free(buffer_);
  }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  FILE* operator*() { return stream_; }
  std::string Messages() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* stream_ = nullptr;
};

// Diagnostics whose lines are kept in memory; `kind` chooses the codes
// they carry.
class CapturedDiagnostics {
 public:
  explicit CapturedDiagnostics(CompilerKind kind = CompilerKind::kProject)
      : diag_(*messages_, kind) {}

  Diagnostics& operator*() { return diag_; }
  Diagnostics* operator->() { return &diag_; }
  std::string Messages() { return messages_.Messages(); }

 private:
  CapturedMessages messages_;
  Diagnostics diag_;
};

// What a writer test works with: captured diagnostics, the pool its model
// is built in, and the script stream a writer writes to.
class WriterBench {
 public:
  explicit WriterBench(CompilerKind kind = CompilerKind::kProject,
                       FaultPlan faults = {})
      : diag_(kind), faults_(faults) {
    pool.FailAllocationAt(faults.failAllocationAt);
  }

  Diagnostics& diag() { return *diag_; }
  std::string Messages() { return diag_.Messages(); }
  WriterContext Context() { return {*diag_, stream, pool}; }

  // The stream to a fresh file, with the plan's write fault.
  bool Open(const std::string& path) {
    stream.FailWriteAt(faults_.failWriteAt);
    return stream.Open(path.c_str()) >= 0;
  }
  bool Close() { return stream.Close(); }

  BlockPool pool;
  ScriptStream stream;
  Project* project = nullptr;  // the last one a ModelBuilder made

 private:
  CapturedDiagnostics diag_;
  FaultPlan faults_;
};

// Builds model records in a compiler's pool the way the readers link them:
// every list keeps its newest member first.
class ModelBuilder {
 public:
  explicit ModelBuilder(BlockPool& pool, WriterBench* bench = nullptr)
      : pool_(pool), bench_(bench) {}
  explicit ModelBuilder(WriterBench& bench) : ModelBuilder(bench.pool, &bench) {}

  char* Text(const char* text) {
    return CopyToPool(pool_, text, static_cast<uint32_t>(std::strlen(text)));
  }

  Project* NewProject(const char* name = "PRJ", const char* desp = "project",
                      const char* author = "author",
                      const char* created = "2024-01-01",
                      const char* modified = "2024-01-02") {
    Project* project = pool_.New<Project>();
    project->Head = pool_.New<ProjectHead>();
    project->Head->Name = Text(name);
    project->Head->Desp = Text(desp);
    project->Head->Author = Text(author);
    project->Head->CreateDate = Text(created);
    project->Head->ModifyDate = Text(modified);
    project->Segments = pool_.New<MemberList<Segment>>();
    if (bench_ != nullptr) bench_->project = project;
    return project;
  }

  Segment* AddSegment(Project* project, const char* name, const char* desp) {
    Segment* segment = pool_.New<Segment>();
    segment->Name = Text(name);
    segment->Desp = Text(desp);
    segment->PyFunctions = pool_.New<MemberList<PyFunction>>();
    segment->TFDS = pool_.New<MemberList<Trade>>();
    Push(project->Segments, segment);
    return segment;
  }

  PyFunction* AddFunction(Segment* segment, const char* name,
                          const char* desp, const char* data) {
    PyFunction* function = pool_.New<PyFunction>();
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
    Trade* trade = pool_.New<Trade>();
    trade->Name = Text(name);
    trade->Desp = Text(desp);
    trade->CreateDate = Text(created);
    trade->ModifyDate = Text(modified);
    trade->Steps = pool_.New<StepTable>();
    Push(segment->TFDS, trade);
    return trade;
  }

  // A step as the regulation reader leaves it: stored under its Id, the
  // first one read is the entry, jumps refer to slots.
  Step* AddStep(Trade* trade, uint32_t id, const char* desp, uint32_t onTrue,
                uint32_t onFalse) {
    StepTable* steps = trade->Steps;
    Step* step = pool_.New<Step>();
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
    NodeTable* table = pool_.New<NodeTable>();
    table->Ready = 1;
    table->SlotCount = kNodeSlots;
    table->Slots = pool_.NewArray<Node*>(kNodeSlots);
    step->Nodes = table;
    return step;
  }

  // A node stored as the node reader stores it; `next` is its RET1 target
  // (0 for none).
  Node* AddNode(Step* step, uint32_t id, uint32_t type, const char* desp,
                uint32_t next) {
    NodeTable* table = step->Nodes;
    Node* node = pool_.New<Node>();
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
    ImportEntry* entry = pool_.New<ImportEntry>();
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

  BlockPool& pool_;
  WriterBench* bench_;
};

// Writes the bench's project into a fresh file; the script comes back as
// UTF-8.
struct WrittenScript {
  int result = 0;
  std::string text;      // UTF-8, timestamps as written
  std::string messages;
};

inline WrittenScript WriteToFile(WriterBench& bench, const std::string& path,
                                 bool virtualMode = false) {
  WrittenScript written;
  if (bench.Open(path)) {
    WriterContext ctx = bench.Context();
    written.result = WriteProjectScript(ctx, *bench.project, virtualMode);
    if (!bench.Close()) written.result = 0;
    // A device such as /dev/full takes the bytes but gives none back.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      written.text = GbkToUtf8(ReadFileBytes(path));
    }
  }
  written.messages = bench.Messages();
  return written;
}

}  // namespace zemc_test

#endif  // ZEMC_TESTS_HARNESS_MODEL_BUILDER_H_
