// Writing a Package script: the head, the one import list, the globals, the
// package's built-ins, then each component's node functions and its entry
// function. Node functions come from the writer shared with trade steps;
// the package adds only its naming and how its messages name a component.
#include <string>

#include "base/timestamp.h"
#include "package/package_compiler.h"
#include "package/package_templates.h"
#include "script/script_frame.h"
#include "nodes/node_emitter.h"
#include "trade/trade_templates.h"

namespace zemc {

namespace {

NodeEmitterContext MakeComponentNodeContext(
    const Component& component, const PackageBuiltinNames& builtins) {
  NodeEmitterContext context;
  context.kind = NodeOwnerKind::kComponent;
  context.builtins = {builtins.SetGlobalError, builtins.LoggerTraceVar,
                      builtins.SetDefaultExceptNode,
                      builtins.GetDefaultExceptNode};
  context.functionPrefix =
      std::string(component.UniqueName) + "_" + component.RefImpl + "_NODE";
  context.ownerName = component.RefImpl;
  context.stepId = 0;
  std::string id = std::to_string(component.Id);
  context.logicOwner = "Component[" + id + "]";
  context.argOwner = "Component(" + id + ")";
  context.typeOwner = std::string("Component(") + component.RefImpl + ":" +
                      component.Desp + ")";
  return context;
}

int WriteHeadAndComment(CompilerBase& compiler, const Package* package) {
  if (package == nullptr || compiler.outputStream == nullptr) return 0;
  if (!compiler.outputStream->Write(package_text::kPackageHead,
                                    InComment(package->Name),
                                    InComment(package->Desp))) {
    compiler.Report<Msg::kHeadWriteFailed>();
    return 0;
  }
  if (!WriteImportHead(compiler)) {
    compiler.Report<Msg::kImportHeadWriteFailed>();
    return 0;
  }
  return 1;
}

// Type-7 nodes import a component's entry function, every other node the
// plain function; the reader has already merged equal pairs.
int WriteImport(CompilerBase& compiler, const Package* package) {
  if (package == nullptr || compiler.outputStream == nullptr) return 0;
  for (const ImportEntry* entry = package->Imports; entry != nullptr;
       entry = entry->Next) {
    if (!WriteImportLine(compiler, entry, entry->IsEntry == 1)) {
      compiler.Report<Msg::kImportLineFailed>();
      return 0;
    }
  }
  return 1;
}

int WriteBuiltinSet(CompilerBase& compiler, const Package* package,
                    PackageBuiltinNames* builtins) {
  if (package == nullptr || compiler.outputStream == nullptr) return 0;
  return WritePackageBuiltins(compiler, builtins);
}

// The entry function runs the node chain from the entry node; a component
// without nodes only answers False.
int WriteComponentEntry(CompilerBase& compiler, const Component& component,
                        const PackageBuiltinNames& builtins) {
  char stamp[kTimestampSize];
  FormatTimestamp(stamp);
  std::string entry = std::string("COMP_") + component.RefImpl + "_ENTRY";
  ScriptStream& out = *compiler.outputStream;
  if (!out.Write(package_text::kComponentEntryComment,
                 InComment(component.RefImpl), entry.c_str(),
                 InComment(component.Desp), stamp)) {
    return 0;
  }
  const NodeTable* nodes = component.Nodes;
  if (nodes == nullptr) {
    return out.Write(package_text::kComponentPlainEntry, entry.c_str(),
                     InString(component.Desp));
  }
  return out.Write(package_text::kComponentEntryHead, entry.c_str(),
                   InString(component.Desp)) &&
         out.Write(package_text::kComponentRunLoop,
                   builtins.SetDefaultExceptNode, component.UniqueName,
                   component.RefImpl, nodes->Entry->Id) &&
         out.Write(trade_text::kStepFinalExit) &&
         out.Write(trade_text::kStepExceptBlock, builtins.SetGlobalError);
}

int WriteComponent(CompilerBase& compiler, const Component& component,
                   const PackageBuiltinNames& builtins) {
  ElementScope scope(compiler, component.Offset);
  if (component.Nodes != nullptr) {
    NodeEmitterContext context = MakeComponentNodeContext(component, builtins);
    if (!WriteNodes(compiler, context, component.Nodes)) {
      compiler.Report<Msg::kComponentNodesWriteFailed>(component.Id);
      return 0;
    }
  }
  return WriteComponentEntry(compiler, component, builtins);
}

// Newest first, so the script shows the components in the reverse of their
// document order.
int WriteComponents(CompilerBase& compiler, const Package* package,
                    const PackageBuiltinNames& builtins) {
  if (package == nullptr || compiler.outputStream == nullptr) return 0;
  const Component* component = package->Components;
  for (uint32_t i = 0; i < package->Count && component != nullptr; ++i) {
    if (!WriteComponent(compiler, *component, builtins)) return 0;
    component = component->Next;
  }
  return 1;
}

int WriteStages(CompilerBase& compiler, const Package* package) {
  PackageBuiltinNames builtins = {};
  if (!WriteHeadAndComment(compiler, package)) {
    compiler.Report<Msg::kWriteHeadFailed>();
    return 0;
  }
  if (!WriteImport(compiler, package)) {
    compiler.Report<Msg::kWriteImportsFailed>();
    return 0;
  }
  if (!WriteGlobalVar(compiler)) {
    compiler.Report<Msg::kWriteGlobalVarFailed>();
    return 0;
  }
  if (!WriteBuiltinSet(compiler, package, &builtins)) {
    compiler.Report<Msg::kWriteBuiltinFailed>();
    return 0;
  }
  if (!WriteComponents(compiler, package, builtins)) {
    compiler.Report<Msg::kWriteComponentsFailed>();
    return 0;
  }
  return 1;
}

}  // namespace

int PackageCompiler::WritePackageScript(const char* destinationPath) {
  if (destinationPath == nullptr) return 0;
  outputFile = 0;
  outputStream = nullptr;
  if (!OpenScript(destinationPath)) return 0;
  int written = WriteStages(*this, package);
  // Bytes still in the buffer reach the file only here: a script whose
  // last bytes were lost is a failed compile, not a success.
  bool closed = CloseScript();
  return written && closed ? 1 : 0;
}

}  // namespace zemc
