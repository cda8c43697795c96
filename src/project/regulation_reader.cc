#include "project/regulation_reader.h"

#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "read/counted_container.h"
#include "nodes/node_reader.h"
#include "xml/navigation.h"

namespace zemc {

namespace {

constexpr MemberMessages kStepMessages = {Msg::kStepFailed,
                                          Msg::kStepsTotalIncorrect};

// A jump target: an Id below the table's size, bound to its slot so that a
// step read later is found when the script is written.
template <Msg kOutOfRange>
bool ReadJump(ReaderContext& ctx, const XmlElement* element,
              const char* name, StepTable* table, uint32_t* id, Step*** slot) {
  *id = static_cast<uint32_t>(ctx.ReadChildInteger(element, name));
  if (*id >= kStepIdLimit) {
    ctx.diag.Report<kOutOfRange>(*id, kStepIdLimit);
    return false;
  }
  *slot = &table->Slots[*id];
  return true;
}

// Id, Desp, RefImpl and the two jumps, in the order the messages follow.
bool ReadStepValues(ReaderContext& ctx, const XmlElement* element,
                    StepTable* table, uint32_t index, Step* step,
                    char** refImpl) {
  step->Quote = ctx.ReadChildInteger(element, "Quote") != 0 ? 1 : 0;
  step->Id = static_cast<uint32_t>(ctx.ReadChildInteger(element, "Id"));
  if (step->Id >= kStepIdLimit) {
    ctx.diag.Report<Msg::kStepIdOutOfRange>(step->Id, kStepIdLimit);
    return false;
  }
  step->Index = index;
  step->Desp = ctx.ReadChildText(element, "Desp");
  if (step->Desp == nullptr) {
    ctx.diag.Report<Msg::kStepDespMissing>(index);
    return false;
  }
  *refImpl = ctx.ReadChildText(element, "RefImpl");
  if (*refImpl == nullptr) {
    ctx.diag.Report<Msg::kStepRefImplMissing>(index);
    return false;
  }
  if (!ReadJump<Msg::kStepTrueOutOfRange>(ctx, element, "True", table,
                                           &step->True, &step->TrueSlot) ||
      !ReadJump<Msg::kStepFalseOutOfRange>(ctx, element, "False", table,
                                            &step->False, &step->FalseSlot)) {
    return false;
  }
  step->IsFinal = step->True == 0 && step->False == 0 ? 1 : 0;
  return true;
}

// A referencing step imports its component's entry under the imported
// name and calls that: the module stands alone, the method only behind a
// prefix.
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
bool ReadImplementation(ReaderContext& ctx, Trade* trade,
                        const XmlElement* element, char* refImpl, Step* step) {
  XmlElement implementation = EmptyElement();
  if (FindFirstChild(element, &implementation, "Implementation") != 0) {
    ctx.diag.Report<Msg::kStepImplementationMissing>(step->Id);
    return false;
  }
  step->Usage =
      ctx.ReadChildInteger(&implementation, "Usage") != 0 ? 1 : 0;
  if (step->Quote == 1 && step->Usage == 0) {
    step->HasRef = 1;
    SplitReference(refImpl, &step->RefModule, &step->RefMethod);
    if (!ReferenceFormsNames(*step, ctx.flavour)) {
      const bool split = step->RefModule != nullptr;
      ctx.diag.Report<Msg::kStepRefImplNotPython>(
          step->Id, split ? step->RefModule : "", split ? "." : "",
          step->RefMethod);
      return false;
    }
  }
  if (step->HasRef == 1 && step->RefModule != nullptr &&
      step->RefMethod != nullptr &&
      !RegisterImport<Msg::kStepImportAlloc>(ctx, &trade->StepImports, 0,
                                             step->RefModule,
                                             step->RefMethod)) {
    ctx.diag.Report<Msg::kStepImportFailed>(step->Id);
    return false;
  }
  if (step->Usage == 0) return true;
  NodeOwner owner = {step->Id, &trade->NodeImports, ctx.virtualMode != 0};
  if (!ReadNodeList(ctx, owner, &implementation, &step->Nodes)) {
    ctx.diag.Report<Msg::kStepNodesFailed>(step->Id);
    return false;
  }
  return true;
}

// One step, stored in its slot only once it is complete. The first step
// read is the trade's entry, whatever its Id.
bool ReadStep(ReaderContext& ctx, Trade* trade, StepTable* table,
              uint32_t index, const XmlElement* element) {
  ElementScope scope = ctx.Scope(element);
  auto* step = NewRecord<Step, Msg::kStepAlloc>(ctx);
  if (step == nullptr) return false;
  step->Offset = ctx.diag.currentElement;
  step->End = ctx.diag.currentElementEnd;
  char* refImpl = nullptr;
  if (!ReadStepValues(ctx, element, table, index, step, &refImpl) ||
      !ReadImplementation(ctx, trade, element, refImpl, step)) {
    return false;
  }
  step->Replaced = table->Slots[step->Id];
  table->Slots[step->Id] = step;
  if (table->Entry == nullptr) table->Entry = step;
  return true;
}

}  // namespace

int ReadRegulation(ReaderContext& ctx, Trade* trade,
                   const XmlElement* tradeElement) {
  XmlElement regulation = EmptyElement();
  if (FindFirstChild(tradeElement, &regulation, "Regulation") != 0) {
    ctx.diag.Report<Msg::kRegulationMissing>(trade->Index);
    return 0;
  }
  XmlElement steps = EmptyElement();
  if (FindFirstChild(&regulation, &steps, "Steps") != 0) {
    ctx.diag.Report<Msg::kStepsMissing>(trade->Index);
    return 0;
  }
  auto* table = NewRecord<StepTable, Msg::kStepTableAlloc>(ctx);
  if (table == nullptr) return 0;
  table->Total =
      static_cast<uint32_t>(ctx.ReadChildInteger(&steps, "Total"));
  auto read = [&](const XmlElement* element, uint32_t index) {
    return ReadStep(ctx, trade, table, index, element);
  };
  if (!ReadCountedMembers(ctx, &steps, "Step", table->Total, &table->Count,
                          kStepMessages, trade->Index, read)) {
    return 0;
  }
  trade->Steps = table;
  return 1;
}

}  // namespace zemc
