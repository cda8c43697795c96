#include "project/regulation_reader.h"

#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "compiler/counted_container.h"
#include "nodes/node_reader.h"
#include "xml/navigation.h"

namespace zemc {

namespace {

// No code of the document format covers a Step record that cannot be
// allocated, so it has one of its own.
constexpr uint32_t kStepAllocCode = 1301;
constexpr uint32_t kStepImportAllocCode = 2143;
constexpr uint32_t kStepRefNameCode = 1303;

const MemberMessages kStepMessages = {
    "ERROR: CODE=%u DESP=Read Section [ Steps.Step[%d] ] failed\n", 1310,
    "ERROR: CODE=%u DESP=Steps.Step Member Total Incorrect\n", 1320};

// A jump target: an Id below the table's size, bound to its slot so that a
// step read later is found when the script is written.
bool ReadJump(CompilerBase& compiler, const XmlElement* element,
              const char* name, const char* rangeMessage, StepTable* table,
              uint32_t* id, Step*** slot) {
  *id = static_cast<uint32_t>(compiler.ReadChildInteger(element, name));
  if (*id >= kStepIdLimit) {
    compiler.Print(rangeMessage, *id, kStepIdLimit);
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
    compiler.Print("ERROR: Step Id(%u) out of Range(1~%u)\n", step->Id,
                   kStepIdLimit);
    return false;
  }
  step->Index = index;
  step->Desp = compiler.ReadChildText(element, "Desp");
  if (step->Desp == nullptr) {
    compiler.Print("ERROR: Read [ Regulation.Steps.Step[%u].Desp ] failed\n",
                   index);
    return false;
  }
  *refImpl = compiler.ReadChildText(element, "RefImpl");
  if (*refImpl == nullptr) {
    compiler.Print("ERROR: Read [ Regulation.Steps.Step[%u].RefImpl ] failed\n",
                   index);
    return false;
  }
  if (!ReadJump(compiler, element, "True",
                "ERROR: TRUE JUMP ID(%u) out of Range(1~%u)\n", table,
                &step->True, &step->TrueSlot) ||
      !ReadJump(compiler, element, "False",
                "ERROR: FALSE JUMP ID(%u) out of Range(1~%u)\n", table,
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
    compiler.Print(
        "ERROR: Read [ Regulation.Steps.Step[%u].Implementation ] failed\n",
        step->Id);
    return false;
  }
  step->Usage =
      compiler.ReadChildInteger(&implementation, "Usage") != 0 ? 1 : 0;
  if (step->Quote == 1 && step->Usage == 0) {
    step->HasRef = 1;
    SplitReference(refImpl, &step->RefModule, &step->RefMethod);
    if (!ReferenceFormsNames(*step, compiler.scriptFlavour())) {
      const bool split = step->RefModule != nullptr;
      compiler.Print(
          "ERROR: CODE=%u DESP=Regulation.Steps.Step[%u].RefImpl(%s%s%s) "
          "cannot form a Python name\n",
          kStepRefNameCode, step->Id, split ? step->RefModule : "",
          split ? "." : "", step->RefMethod);
      return false;
    }
  }
  if (step->HasRef == 1 && step->RefModule != nullptr &&
      step->RefMethod != nullptr &&
      !RegisterImport(compiler, &trade->StepImports, 0, step->RefModule,
                      step->RefMethod, kStepImportAllocCode)) {
    compiler.Print(
        "ERROR: Register Import [ Regulation.Steps.Step[%u] ] failed\n",
        step->Id);
    return false;
  }
  if (step->Usage == 0) return true;
  NodeOwner owner = {step->Id, &trade->NodeImports, compiler.virtualMode != 0};
  if (!ReadNodeList(compiler, kStepNodeCodes, owner, &implementation,
                    &step->Nodes)) {
    compiler.Print(
        "ERROR: Read [ Regulation.Steps.Step[%u].Implementation.Nodes ] "
        "failed\n",
        step->Id);
    return false;
  }
  return true;
}

// One step, stored in its slot only once it is complete. The first step
// read is the trade's entry, whatever its Id.
bool ReadStep(ProjectCompiler& compiler, Trade* trade, StepTable* table,
              uint32_t index, const XmlElement* element) {
  auto* step = NewRecord<Step>(compiler, kStepAllocCode);
  if (step == nullptr) return false;
  char* refImpl = nullptr;
  if (!ReadStepValues(compiler, element, table, index, step, &refImpl) ||
      !ReadImplementation(compiler, trade, element, refImpl, step)) {
    return false;
  }
  table->Slots[step->Id] = step;
  if (table->Entry == nullptr) table->Entry = step;
  return true;
}

}  // namespace

int ReadRegulation(ProjectCompiler& compiler, Trade* trade,
                   const XmlElement* tradeElement) {
  XmlElement regulation = EmptyElement();
  if (FindFirstChild(tradeElement, &regulation, "Regulation") != 0) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read Section [ Trade[%u].Regulation ] failed\n",
        1279u, trade->Index);
    return 0;
  }
  XmlElement steps = EmptyElement();
  if (FindFirstChild(&regulation, &steps, "Steps") != 0) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read Section [ Trade[%u].Regulation.Steps ] "
        "failed\n",
        1287u, trade->Index);
    return 0;
  }
  auto* table = NewRecord<StepTable>(compiler, 1294u);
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
