// Test fixture of the node writers: builds node tables by hand in a pool,
// the way the document reader leaves them, writes them into a temporary
// script and keeps the script and the printed lines as
// UTF-8 text with every timestamp normalised.
#ifndef ZEMC_NODES_NODE_TEST_FIXTURE_H_
#define ZEMC_NODES_NODE_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/model_builder.h"
#include "nodes/node_emitter.h"

namespace zemc {

class NodeTableFixture : public ::testing::Test {
 public:
  NodeTableFixture() {
    table_ = pool_.New<NodeTable>();
    table_->Ready = 1;
    table_->SlotCount = kNodeSlots;
    table_->Slots = pool_.NewArray<Node*>(kNodeSlots);
    trade_.Name = Text("Q100");
    trade_.Desp = Text("query");
    step_.Id = 1;
    builtins_.SetGlobalError = Text("ZEMC_Builtin_SetGlobalError");
    builtins_.LoggerTraceVar = Text("ZEMC_Builtin_LoggerTraceVar");
    builtins_.SetDefaultExceptNode = Text("ZEMC_Builtin_SetDefaultExceptNode");
    builtins_.GetDefaultExceptNode = Text("ZEMC_Builtin_GetDefaultExceptNode");
  }

  char* Text(const char* text) {
    return CopyToPool(pool_, text, static_cast<uint32_t>(std::strlen(text)));
  }

  // A node stored as the reader stores it: the first Type-4 node is the
  // false exit, Types 2 and 6 become the entry and exception default.
  Node* Add(uint32_t id, uint32_t type, const char* desp = "node") {
    Node* node = pool_.New<Node>();
    node->Id = id;
    node->Type = type;
    node->Desp = Text(desp);
    node->NoLogic = 1;
    node->Present = 1;
    if (type == 2) table_->Entry = node;
    if (type == 4 && table_->FalseExit == nullptr) table_->FalseExit = node;
    if (type == 6) table_->ExceptionDefault = node;
    table_->Slots[id] = node;
    ++table_->Count;
    return node;
  }

  void Jump(Node* node, uint32_t code, uint32_t target) {
    node->Logic[code] = target;
    node->NoLogic = 1;
    for (uint32_t value : node->Logic) {
      if (value != 0) node->NoLogic = 0;
    }
  }

  // "acct.GetBal" or a bare method name.
  void Target(Node* node, const char* target) {
    const char* dot = std::strchr(target, '.');
    if (dot == nullptr) {
      node->Method = Text(target);
      return;
    }
    node->Module = CopyToPool(pool_, target, static_cast<uint32_t>(dot - target));
    node->Method = Text(dot + 1);
    node->HasTarget = 1;
  }

  // Null entries stay null (a text whose copy failed).
  char** Texts(const std::vector<const char*>& texts) {
    char** array = pool_.NewArray<char*>(static_cast<uint32_t>(texts.size()) + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] != nullptr) array[i] = Text(texts[i]);
    }
    return array;
  }
  void InArgs(Node* node, const std::vector<const char*>& texts) {
    node->InArgs = Texts(texts);
    node->InArgCount = static_cast<uint32_t>(texts.size());
  }
  void OutArgs(Node* node, const std::vector<const char*>& texts) {
    node->OutArgs = Texts(texts);
    node->OutArgCount = static_cast<uint32_t>(texts.size());
  }
  void Debug(Node* node, uint32_t result, const char* values,
             const std::vector<const char*>& codes) {
    node->IsDebug = 1;
    node->DebugResult = result;
    node->DebugReturn = Text(values);
    node->DebugCodes = Texts(codes);
    node->DebugCodeCount = static_cast<uint32_t>(codes.size());
  }

  // Writes the table through the context with the codes of kind_; keeps
  // script_ and messages_.
  int Write(const NodeEmitterContext& context) {
    zemc_test::TempDir dir;
    zemc_test::WriterBench bench(kind_, faults_);
    const std::string path = dir.File("nodes.py");
    EXPECT_TRUE(bench.Open(path));
    WriterContext ctx = bench.Context();
    const int result = WriteNodes(ctx, context, table_);
    bench.Close();
    script_ = zemc_test::NormaliseTimestamps(
        zemc_test::GbkToUtf8(zemc_test::ReadFileBytes(path)));
    messages_ = bench.Messages();
    return result;
  }

  // The step's nodes: trade Q100 ("query"), step 1.
  int WriteStep() {
    return Write(MakeStepNodeContext(trade_, step_, builtins_));
  }

  BlockPool pool_;
  NodeTable* table_;
  Trade trade_ = {};
  Step step_ = {};
  BuiltinNames builtins_ = {};
  FaultPlan faults_;
  CompilerKind kind_ = CompilerKind::kProject;  // whose codes the lines carry
  std::string script_;
  std::string messages_;
};

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_TEST_FIXTURE_H_
