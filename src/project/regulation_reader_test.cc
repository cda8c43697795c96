/*
 * Builds a project document around a few Step elements in each test, runs it through ModelBuild,
 * and checks the step table, the imports or the printed lines that come out. StepElement writes
 * one step from strings, and Steps fetches the table of the document's one trade. A failed
 * regulation leaves that table null, so the build result is checked before the table is followed.
 * Slots are compared by address as well as by content, since a jump holds the place of a step and
 * not the step itself.
 */
#include "project/regulation_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/reader_test_support.h"

namespace zemc_test {
namespace {

using zemc::ImportEntry;
using zemc::Step;
using zemc::StepTable;

// A Step element without nodes unless `usage` is 1.
std::string StepElement(const std::string& id, const std::string& quote,
                        const std::string& usage, const std::string& refImpl,
                        const std::string& trueId = "0",
                        const std::string& falseId = "0") {
  // ReadImplementation turns to the nodes when Usage is nonzero, and a node list that fails to
  // read fails the whole step. With any value but "1" the string stays empty.
  std::string nodes;
  if (usage == "1") {
    nodes =
        "<Nodes><NodeTotal>1</NodeTotal>" + MakeNode(1, 2).Text() + "</Nodes>";
  }
  // Desp and RefImpl are written even for a step with its own nodes, because ReadStepValues
  // rejects a step that lacks either before Implementation is looked at.
  return "<Step>" + Element("Id", id) + Element("Desp", "step " + id) +
         Element("Quote", quote) + Element("RefImpl", refImpl) +
         Element("True", trueId) + Element("False", falseId) +
         "<Implementation>" + Element("Usage", usage) + nodes +
         "</Implementation></Step>\n";
}

// Null stands for two cases: OnlyTrade gave no trade, or the trade has no table because its
// regulation failed.
StepTable* Steps(const ModelBuild& build) {
  zemc::Trade* trade = OnlyTrade(build);
  return trade == nullptr ? nullptr : trade->Steps;
}

// The document does hold a Step, but a Total of 0 means none is read. The table still exists,
// which tells an empty regulation from a failed one.
TEST(RegulationTest, TotalZeroReadsNoStep) {
  ModelBuild build(ProjectWithSteps(StepElement("1", "0", "0", "a.b"), "0"));
  ASSERT_EQ(1, build.result()) << build.out();
  EXPECT_EQ(Lines(StepsProjectOk()), build.out());
  StepTable* table = Steps(build);
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(0u, table->Count);
  EXPECT_EQ(nullptr, table->Entry);
  EXPECT_EQ(nullptr, table->Slots[1]);
}

TEST(RegulationTest, EntryIsTheFirstStepReadWhateverItsId) {
  // Step 5 jumps to 3, step 3 to 9 or back to 5, and step 9 nowhere. Both forward jumps are read
  // before their targets exist.
  ModelBuild build(
      ProjectWithSteps(StepElement("5", "0", "1", "x.y", "3") +
                           StepElement("3", "0", "1", "x.y", "9", "5") +
                           StepElement("9", "0", "1", "x.y"),
                       "3"));
  ASSERT_EQ(1, build.result()) << build.out();
  StepTable* table = Steps(build);
  EXPECT_EQ(3u, table->Total);
  EXPECT_EQ(3u, table->Count);
  ASSERT_NE(nullptr, table->Entry);
  EXPECT_EQ(5u, table->Entry->Id);
  EXPECT_EQ(0u, table->Entry->Index);
  EXPECT_STREQ("step 5", table->Entry->Desp);
  Step* three = table->Slots[3];
  ASSERT_NE(nullptr, three);
  EXPECT_EQ(1u, three->Index);
  // Jumps are bound to slots, so a step read later is found through them.
  EXPECT_EQ(&table->Slots[3], table->Slots[5]->TrueSlot);
  EXPECT_EQ(&table->Slots[9], three->TrueSlot);
  EXPECT_EQ(table->Slots[9], *three->TrueSlot);
  EXPECT_EQ(table->Slots[5], *three->FalseSlot);
  // A step is final when both jumps are 0. Step 3 has two real targets, while step 9 keeps the
  // default "0" for both.
  EXPECT_EQ(0u, three->IsFinal);
  EXPECT_EQ(1u, table->Slots[9]->IsFinal);
}

// Both steps count towards Total, yet they share slot 4. ReadStep overwrites the slot for the
// second but leaves Entry alone once it is set, so the entry is a step that its own slot no longer
// holds.
TEST(RegulationTest, LaterStepWithTheSameIdTakesTheSlot) {
  ModelBuild build(
      ProjectWithSteps(StepElement("4", "0", "1", "first.one") +
                           StepElement("4", "1", "0", "second.one"),
                       "2"));
  ASSERT_EQ(1, build.result()) << build.out();
  StepTable* table = Steps(build);
  EXPECT_EQ(2u, table->Count);
  ASSERT_NE(nullptr, table->Slots[4]);
  EXPECT_EQ(1u, table->Slots[4]->Index);
  EXPECT_EQ(0u, table->Entry->Index) << "the entry stays the first step";
  EXPECT_NE(table->Entry, table->Slots[4]);
}

// A jump to 0 is bound to slot 0 and finds the step read later. Step 126 is not final because its
// False jump is 126; with both jumps 0 it would be final even if a step 0 existed.
TEST(RegulationTest, IdZeroIsASlotLikeAnyOther) {
  ModelBuild build(
      ProjectWithSteps(StepElement("126", "0", "1", "x.y", "0", "126") +
                           StepElement("0", "0", "1", "x.y"),
                       "2"));
  ASSERT_EQ(1, build.result()) << build.out();
  StepTable* table = Steps(build);
  Step* last = table->Slots[126];
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(&table->Slots[0], last->TrueSlot);
  EXPECT_EQ(table->Slots[0], *last->TrueSlot);
  EXPECT_EQ(0u, last->IsFinal);
}

// ReadJump checks the target against the Id limit, not against the steps present, so 42 passes.
// Whoever follows a slot must allow for null.
TEST(RegulationTest, JumpToAnIdNoStepHasLeavesAnEmptySlot) {
  ModelBuild build(ProjectWithSteps(StepElement("1", "0", "1", "x.y", "42")));
  ASSERT_EQ(1, build.result()) << build.out();
  Step* step = Steps(build)->Slots[1];
  EXPECT_EQ(42u, step->True);
  EXPECT_EQ(nullptr, *step->TrueSlot);
}

// A nonzero Quote with Usage 0 makes a reference, Usage 1 reads nodes whatever Quote says, and 0
// for both leaves neither. The "7" row shows that a nonzero Quote is stored as 1. A RefImpl
// without a point yields a method but no module, so nothing is imported.
TEST(RegulationTest, HowAStepIsImplemented) {
  struct {
    const char* quote;
    const char* usage;
    const char* refImpl;
    uint32_t hasRef;
    const char* module;
    const char* method;
    bool nodes;
    size_t imports;
  } cases[] = {
      {"1", "0", "pkg.comp", 1, "pkg", "comp", false, 1},
      {"7", "0", "pkg.comp_x", 1, "pkg", "comp_x", false, 1},
      {"1", "0", "comp", 1, nullptr, "comp", false, 0},
      {"1", "1", "pkg.comp", 0, nullptr, nullptr, true, 0},
      {"0", "0", "pkg.comp", 0, nullptr, nullptr, false, 0},
      {"0", "1", "pkg.comp", 0, nullptr, nullptr, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quote) + "/" + c.usage + "/" + c.refImpl);
    ModelBuild build(
        ProjectWithSteps(StepElement("2", c.quote, c.usage, c.refImpl)));
    ASSERT_EQ(1, build.result()) << build.out();
    Step* step = Steps(build)->Slots[2];
    ASSERT_NE(nullptr, step);
    EXPECT_EQ(c.hasRef, step->HasRef);
    EXPECT_EQ(c.quote[0] != '0' ? 1u : 0u, step->Quote);
    EXPECT_EQ(c.nodes ? 1u : 0u, step->Usage);
    if (c.module == nullptr) {
      EXPECT_EQ(nullptr, step->RefModule);
    } else {
      EXPECT_STREQ(c.module, step->RefModule);
    }
    if (c.method == nullptr) {
      EXPECT_EQ(nullptr, step->RefMethod);
    } else {
      EXPECT_STREQ(c.method, step->RefMethod);
    }
    EXPECT_EQ(c.nodes, step->Nodes != nullptr);
    std::vector<ImportEntry*> imports = Imports(OnlyTrade(build)->StepImports);
    ASSERT_EQ(c.imports, imports.size());
    if (c.imports == 1) {
      // On char pointers this compares addresses, so an equal string in another buffer would fail.
      EXPECT_EQ(step->RefModule, imports[0]->Module) << "shared, not copied";
      EXPECT_EQ(step->RefMethod, imports[0]->Method);
      EXPECT_EQ(0u, imports[0]->IsEntry);
    }
  }
}

TEST(RegulationTest, StepImportsAreRegisteredOncePerTrade) {
  std::string trade2 =
      "<Trade><Name>U</Name><Desp>UD</Desp><CreateDate>c</CreateDate>"
      "<ModifyDate>m</ModifyDate><RefDicts><Total>0</Total></RefDicts>"
      "<Regulation><Steps><Total>1</Total>" +
      StepElement("1", "1", "0", "pkg.comp") + "</Steps></Regulation></Trade>";
  // A second trade is spliced in behind the first, and the trade total is raised to match.
  std::string document =
      Edit(ProjectWithSteps(StepElement("1", "1", "0", "pkg.comp") +
                                StepElement("2", "1", "0", "other.comp") +
                                StepElement("3", "1", "0", "pkg.comp"),
                            "3"),
           {{"<TFDS><Total>1</Total>", "<TFDS><Total>2</Total>"},
            {"</Trade>", "</Trade>" + trade2}});
  ModelBuild build(document);
  ASSERT_EQ(1, build.result()) << build.out();
  std::vector<zemc::Trade*> trades =
      Members(build.project()->Segments->First->TFDS);
  ASSERT_EQ(2u, trades.size());
  // Members lists the newest trade first, so index 0 is the appended trade and index 1 the one
  // with three steps.
  std::vector<ImportEntry*> second = Imports(trades[0]->StepImports);
  ASSERT_EQ(1u, second.size());
  EXPECT_STREQ("pkg", second[0]->Module);
  std::vector<ImportEntry*> first = Imports(trades[1]->StepImports);
  ASSERT_EQ(2u, first.size());
  EXPECT_STREQ("other", first[0]->Module) << "newest first";
  EXPECT_STREQ("pkg", first[1]->Module);
  // Steps 1 and 3 both name pkg.comp. The entry holds step 1's string, so step 3 added nothing and
  // three steps leave two imports.
  EXPECT_EQ(trades[1]->Steps->Slots[1]->RefModule, first[1]->Module)
      << "the first registration is kept";
}

TEST(RegulationTest, AcceptedIdsAndValues) {
  ModelBuild build(
      ProjectWithSteps(StepElement("126", "0", "1", "x.y", "126", "0")));
  ASSERT_EQ(1, build.result()) << build.out();
  Step* step = Steps(build)->Slots[126];
  ASSERT_NE(nullptr, step);
  EXPECT_EQ(126u, step->Id);
  // A step may jump to itself: the slot's address is taken before the step is stored there.
  EXPECT_EQ(126u, step->True);
  EXPECT_EQ(0u, step->False);
  EXPECT_STREQ("step 126", step->Desp);
}

// A failed step is stored nowhere, even when it fails after its values.
TEST(RegulationTest, FailedStepIsNotStored) {
  // The second step has no Implementation, so its values read well and it fails before ReadStep
  // reaches the slot. The first step has already met the Total of 1.
  ModelBuild build(ProjectWithSteps(
      StepElement("1", "0", "1", "x.y") +
          "<Step><Id>2</Id><Desp>d</Desp><Quote>0</Quote><RefImpl>r</RefImpl>"
          "</Step>",
      "1"));
  EXPECT_EQ(1, build.result()) << "Total was reached before the failure";
  std::vector<std::string> lines = StepsProjectOk();
  // The first line names the step by its Id, 2, the second by its position counted from 0, which
  // is 1.
  lines.insert(
      lines.begin() + 2,
      {"ERROR: Read [ Regulation.Steps.Step[2].Implementation ] failed",
       "ERROR: CODE=1310 DESP=Read Section [ Steps.Step[1] ] failed"});
  EXPECT_EQ(Lines(lines), build.out());
  StepTable* table = Steps(build);
  EXPECT_EQ(1u, table->Count);
  EXPECT_EQ(nullptr, table->Slots[2]);
}

}  // namespace
}  // namespace zemc_test
