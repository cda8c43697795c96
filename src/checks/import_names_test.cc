/*
 * Runs FindImportClash over small hand-built models, one suite for its Project overload and one
 * for its Package overload, each driven by a table of imports and the clash they must give. Each
 * case builds a fresh model, registers its imports, then compares the returned flag and, for a
 * clash, the three texts. Which import is expected as first or second follows the order the lists
 * are walked, newest first, and clashes between imports are found before clashes with the script's
 * own functions.
 */
#include "checks/import_names.h"

#include <gtest/gtest.h>

#include "harness/model_builder.h"
#include "model/package.h"

namespace zemc_test {
namespace {

struct Import {
  // An entry binds the same name as a plain import but stands for another target: m.f with 1 here
  // is m.COMP_f_ENTRY, still bound as m_f.
  uint32_t isEntry;
  const char* module;
  const char* method;
};

struct ClashCase {
  const char* label;
  // Registered in this order; a list, like the script, holds the newest
  // first.
  std::vector<Import> imports;
  bool clash;
  const char* name = "";  // the expected clash, when there is one
  // The target met first in the walk, not the one registered first, or kScript when the script
  // itself defines the name; the import then goes in second.
  const char* first = "";
  const char* second = "";
};

// Trade "PAY" (step 3 with node 7; a second trade "A_STEP1" with step 2)
// and an inline function "CALC".
class ProjectImportNames : public testing::TestWithParam<ClashCase> {};

TEST_P(ProjectImportNames, FindsTheClash) {
  const ClashCase& c = GetParam();
  BlockPool pool;
  ModelBuilder model(pool);
  Project* project = model.NewProject();
  Segment* segment = model.AddSegment(project, "SEG", "segment");
  model.AddFunction(segment, "CALC", "inline", "");
  // This trade makes the step function TA_STEP1_STEP2_IMPL, where the first _STEP belongs to the
  // trade's name. A lookup that split only there would search for a trade A, find none and miss
  // the clash.
  Trade* tricky = model.AddTrade(segment, "A_STEP1", "a name holding _STEP");
  model.AddNodeStep(tricky, 2, "step", 0, 0);
  Trade* trade = model.AddTrade(segment, "PAY", "payment");
  Step* step = model.AddNodeStep(trade, 3, "step", 0, 0);
  model.AddNode(step, 7, 1, "node", 0);
  for (const Import& i : c.imports) {
    // Every import goes to PAY, and the flag picks the list as well as being stored.
    // FindImportClash treats all of StepImports as entries and binds NodeImports before them, so
    // the order of a plain import and an entry within a case does not change the result.
    model.AddImport(i.isEntry ? &trade->StepImports : &trade->NodeImports,
                    i.isEntry, i.module, i.method);
  }
  ImportClash clash;
  // A wrong flag has to stop the case here, because clash is filled in only when the function
  // returns true and the texts below would otherwise be compared with empty strings.
  ASSERT_EQ(FindImportClash(*project, &clash), c.clash) << c.label;
  if (!c.clash) return;
  EXPECT_EQ(clash.name, c.name) << c.label;
  EXPECT_EQ(clash.first, c.first) << c.label;
  EXPECT_EQ(clash.second, c.second) << c.label;
}

// Must stay equal to the text ClashesWithDefined puts in first, since the comparison is by
// content.
constexpr const char* kScript = "a function of the script";

// Cases without a clash mostly sit one step away from one that has it: STEP4 for STEP3, NODE8 for
// NODE7, CALD for CALC. The same target by two forms passes because the names differ, m_f and
// m_COMP_f_ENTRY. In the last case INLINE_CALC is taken by the script, yet a_b_c is expected, as
// all imports are bound against each other before any is tested against the script's functions.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectImportNames,
    testing::Values(
        ClashCase{"distinct", {{0, "a", "b"}, {0, "a", "c"}}, false},
        ClashCase{"one import twice", {{0, "a", "b"}, {0, "a", "b"}},
                         false},
        ClashCase{"a_b.c then a.b_c",
                         {{0, "a_b", "c"}, {0, "a", "b_c"}},
                         true, "a_b_c", "a.b_c", "a_b.c"},
        // A trade's node imports come before its step imports.
        ClashCase{"a function and an entry",
                         {{0, "m", "f"}, {1, "m", "f"}},
                         true, "m_f", "m.f", "m.COMP_f_ENTRY"},
        ClashCase{"an entry and a function",
                         {{1, "m", "f"}, {0, "m", "f"}},
                         true, "m_f", "m.f", "m.COMP_f_ENTRY"},
        ClashCase{"an entry twice", {{1, "m", "f"}, {1, "m", "f"}},
                         false},
        ClashCase{"the same target by two forms",
                         {{1, "m", "f"}, {0, "m", "COMP_f_ENTRY"}},
                         false},
        ClashCase{"names of one length", {{0, "ab", "c"}, {0, "ab", "d"}},
                         false},
        ClashCase{"a name the start of another",
                         {{0, "bank", "util"}, {0, "bank_util", "fmt"}},
                         false},
        ClashCase{"an inline function", {{0, "INLINE", "CALC"}},
                         true, "INLINE_CALC", kScript, "INLINE.CALC"},
        ClashCase{"no such inline function", {{0, "INLINE", "CALD"}},
                         false},
        ClashCase{"a trade entry", {{0, "MPAY", "ENTRY"}},
                         true, "MPAY_ENTRY", kScript, "MPAY.ENTRY"},
        ClashCase{"no such trade", {{0, "MPAX", "ENTRY"}}, false},
        ClashCase{"a step function", {{0, "TPAY", "STEP3_IMPL"}},
                         true, "TPAY_STEP3_IMPL", kScript, "TPAY.STEP3_IMPL"},
        ClashCase{"no such step", {{0, "TPAY", "STEP4_IMPL"}}, false},
        ClashCase{"a leading zero", {{0, "TPAY", "STEP03_IMPL"}},
                         false},
        ClashCase{"a node function", {{0, "TPAY", "STEP3_NODE7"}},
                         true, "TPAY_STEP3_NODE7", kScript,
                         "TPAY.STEP3_NODE7"},
        ClashCase{"no such node", {{0, "TPAY", "STEP3_NODE8"}}, false},
        ClashCase{"more after the node", {{0, "TPAY", "STEP3_NODE7x"}},
                         false},
        ClashCase{"a trade name holding _STEP",
                         {{0, "TA", "STEP1_STEP2_IMPL"}},
                         true, "TA_STEP1_STEP2_IMPL", kScript,
                         "TA.STEP1_STEP2_IMPL"},
        ClashCase{"a built-in", {{0, "ZEMC", "Builtin_BoolFrame"}},
                         true, "ZEMC_Builtin_BoolFrame", kScript,
                         "ZEMC.Builtin_BoolFrame"},
        ClashCase{"not a built-in", {{0, "ZEMC", "Builtin_BoolFrames"}},
                         false},
        ClashCase{"a clash between imports comes first",
                         {{0, "INLINE", "CALC"}, {0, "a_b", "c"},
                          {0, "a", "b_c"}},
                         true, "a_b_c", "a.b_c", "a_b.c"}));

// A suite of its own, so that the same ClashCase rows can run against a package, whose script
// defines other names than a project's.
class PackageImportNames : public testing::TestWithParam<ClashCase> {};

// Component "Pay" with unique name "F1A" and node 5.
TEST_P(PackageImportNames, FindsTheClash) {
  const ClashCase& c = GetParam();
  BlockPool pool;
  ModelBuilder model(pool);
   
  Package package{};
  Component* component = pool.New<Component>();
  component->RefImpl = model.Text("Pay");
  // PackageNames skips a component that lacks either RefImpl or UniqueName, so both are set;
  // together with the node they form F1A_Pay_NODE5.
  component->UniqueName = model.Text("F1A");
  NodeTable* table = pool.New<NodeTable>();
  table->SlotCount = kNodeSlots;
  table->Slots = pool.NewArray<Node*>(kNodeSlots);
  Node* node = pool.New<Node>();
  node->Present = 1;
  node->Id = 5;
  // The slot has to match the Id, because the number read from a name such as Pay_NODE5 is what
  // the node is looked up by.
  table->Slots[5] = node;
  component->Nodes = table;
  package.Components = component;
  for (const Import& i : c.imports) {
    // A package has one import list, so here the flag alone decides whether an import stands for a
    // component's entry.
    model.AddImport(&package.Imports, i.isEntry, i.module, i.method);
  }
  ImportClash clash;
  ASSERT_EQ(FindImportClash(package, &clash), c.clash) << c.label;
  if (!c.clash) return;
  EXPECT_EQ(clash.name, c.name) << c.label;
  EXPECT_EQ(clash.first, c.first) << c.label;
  EXPECT_EQ(clash.second, c.second) << c.label;
}

// In the last case the names are joined before the test, so ZEMC_Builtin with CheckResponse gives
// ZEMC_Builtin_CheckResponse just as a split after ZEMC would. IsBuiltin passes over such names
// for a package, while ZEMC_Builtin_BoolFrame still clashes.
INSTANTIATE_TEST_SUITE_P(
    Table, PackageImportNames,
    testing::Values(
        ClashCase{"distinct", {{0, "a", "b"}, {1, "a", "c"}}, false},
        ClashCase{"a_b.c then a.b_c",
                         {{0, "a_b", "c"}, {0, "a", "b_c"}},
                         true, "a_b_c", "a.b_c", "a_b.c"},
        ClashCase{"a component entry", {{0, "COMP", "Pay_ENTRY"}},
                         true, "COMP_Pay_ENTRY", kScript, "COMP.Pay_ENTRY"},
        ClashCase{"a node function", {{0, "F1A", "Pay_NODE5"}},
                         true, "F1A_Pay_NODE5", kScript, "F1A.Pay_NODE5"},
        ClashCase{"no such node", {{0, "F1A", "Pay_NODE6"}}, false},
        ClashCase{"another unique name", {{0, "F1B", "Pay_NODE5"}},
                         false},
        ClashCase{"a built-in", {{0, "ZEMC", "Builtin_BoolFrame"}},
                         true, "ZEMC_Builtin_BoolFrame", kScript,
                         "ZEMC.Builtin_BoolFrame"},
        // A package script writes none of the built-ins only trades use.
        ClashCase{"the built-ins of trades",
                         {{0, "ZEMC", "Builtin_CheckRequest"},
                          {0, "ZEMC_Builtin", "CheckResponse"},
                          {1, "ZEMC", "Builtin_TradeInitialize"}},
                         false}));

}  // namespace
}  // namespace zemc_test
