#include "project/regulation_reader.h"

#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "compiler/counted_container.h"
#include "nodes/node_reader.h"
#include "xml/navigation.h"

namespace zemc {

namespace {

constexpr MemberMessages kStepMessages = {Msg::kStepFailed,
                                          Msg::kStepsTotalIncorrect};

// A jump target: an Id below the table's size, bound to its slot so that a
// step read later is found when the script is written.
template <Msg kOutOfRange>
bool ReadJump(CompilerBase& compiler, const XmlElement* element,
              const char* name, StepTable* table, uint32_t* id, Step*** slot) {
  *id = static_cast<uint32_t>(compiler.ReadChildInteger(element, name));
  if (*id >= kStepIdLimit) {
    compiler.Report<kOutOfRange>(*id, kStepIdLimit);
    return false;
  }
  *slot = &table->Slots[*id];
  return true;
}

// Id, Desp, RefImpl and the two jumps, in the order the messages follow.
bool ReadStepValues(CompilerBase& compiler, const XmlElement* element,
                    StepTable* table, uint32_t index, Step* step,
                    char** refImpl) {
  step->Quote = compiler.ReadChildInteger(element, "Quote") != 0 ? 1 : 0;
  step->Id = static_cast<uint32_t>(compiler.ReadChildInteger(element, "Id"));
  if (step->Id >= kStepIdLimit) {
    compiler.Report<Msg::kStepIdOutOfRange>(step->Id, kStepIdLimit);
    return false;
  }
  step->Index = index;
  step->Desp = compiler.ReadChildText(element, "Desp");
  if (step->Desp == nullptr) {
    compiler.Report<Msg::kStepDespMissing>(index);
    return false;
  }
  *refImpl = compiler.ReadChildText(element, "RefImpl");
  if (*refImpl == nullptr) {
    compiler.Report<Msg::kStepRefImplMissing>(index);
    return false;
  }
  if (!ReadJump<Msg::kStepTrueOutOfRange>(compiler, element, "True", table,
                                           &step->True, &step->TrueSlot) ||
      !ReadJump<Msg::kStepFalseOutOfRange>(compiler, element, "False", table,
                                            &step->False, &step->FalseSlot)) {
    return false;
  }
  step->IsFinal = step->True == 0 && step->False == 0 ? 1 : 0;
  return true;
}

// A referencing step imports "from %s import COMP_%s_ENTRY as %s_%s" and
// calls "%s_%s": the module stands alone, the method only behind a prefix.
// A missing or empty part is the step writer's to report.
bool ReferenceFormsNames(const Step& step, ScriptFlavour flavour) {
  const char* module = step.RefModule;
  if (module != nullptr && module[0] != '\0' &&
      !IsPythonName(module, flavour)) {
    return false;
  }
  return IsPythonNamePart(step.RefMethod);
}

// How the step is implemented: by the component its RefImpl names, or by
// its own nodes.
bool ReadImplementation(ProjectCompiler& compiler, Trade* trade,
                        const XmlElement* element, char* refImpl, Step* step) {
  XmlElement implementation = EmptyElement();
  if (FindFirstChild(element, &implementation, "Implementation") != 0) {
    compiler.Report<Msg::kStepImplementationMissing>(step->Id);
    return false;
  }
  step->Usage =
      compiler.ReadChildInteger(&implementation, "Usage") != 0 ? 1 : 0;
  if (step->Quote == 1 && step->Usage == 0) {
    step->HasRef = 1;
    SplitReference(refImpl, &step->RefModule, &step->RefMethod);
    if (!ReferenceFormsNames(*step, compiler.scriptFlavour())) {
      const bool split = step->RefModule != nullptr;
      compiler.Report<Msg::kStepRefImplNotPython>(
          step->Id, split ? step->RefModule : "", split ? "." : "",
          step->RefMethod);
      return false;
    }
  }
  if (step->HasRef == 1 && step->RefModule != nullptr &&
      step->RefMethod != nullptr &&
      !RegisterImport<Msg::kStepImportAlloc>(compiler, &trade->StepImports, 0,
                                             step->RefModule,
                                             step->RefMethod)) {
    compiler.Report<Msg::kStepImportFailed>(step->Id);
    return false;
  }
  if (step->Usage == 0) return true;
  NodeOwner owner = {step->Id, &trade->NodeImports, compiler.virtualMode != 0};
  if (!ReadNodeList(compiler, owner, &implementation, &step->Nodes)) {
    compiler.Report<Msg::kStepNodesFailed>(step->Id);
    return false;
  }
  return true;
}

// One step, stored in its slot only once it is complete. The first step
// read is the trade's entry, whatever its Id.
bool ReadStep(ProjectCompiler& compiler, Trade* trade, StepTable* table,
              uint32_t index, const XmlElement* element) {
  ElementScope scope(compiler, element);
  auto* step = NewRecord<Step, Msg::kStepAlloc>(compiler);
  if (step == nullptr) return false;
  step->Offset = compiler.currentElement;
  char* refImpl = nullptr;
  if (!ReadStepValues(compiler, element, table, index, step, &refImpl) ||
      !ReadImplementation(compiler, trade, element, refImpl, step)) {
    return false;
  }
  step->Replaced = table->Slots[step->Id];
  table->Slots[step->Id] = step;
  if (table->Entry == nullptr) table->Entry = step;
  return true;
}

}  // namespace

int ReadRegulation(ProjectCompiler& compiler, Trade* trade,
                   const XmlElement* tradeElement) {
  XmlElement regulation = EmptyElement();
  if (FindFirstChild(tradeElement, &regulation, "Regulation") != 0) {
    compiler.Report<Msg::kRegulationMissing>(trade->Index);
    return 0;
  }
  XmlElement steps = EmptyElement();
  if (FindFirstChild(&regulation, &steps, "Steps") != 0) {
    compiler.Report<Msg::kStepsMissing>(trade->Index);
    return 0;
  }
  auto* table = NewRecord<StepTable, Msg::kStepTableAlloc>(compiler);
  if (table == nullptr) return 0;
  table->Total =
      static_cast<uint32_t>(compiler.ReadChildInteger(&steps, "Total"));
  auto read = [&](const XmlElement* element, uint32_t index) {
    return ReadStep(compiler, trade, table, index, element);
  };
  if (!ReadCountedMembers(compiler, &steps, "Step", table->Total, &table->Count,
                          kStepMessages, trade->Index, read)) {
    return 0;
  }
  trade->Steps = table;
  return 1;
}

}  // namespace zemc
