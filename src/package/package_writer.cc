// Writing a Package script: the head, the one import list, the globals, the
// package's built-ins, then each component's node functions and its entry
// function. Node functions come from the writer shared with trade steps;
// the package adds only its naming and how its messages name a component.
#include "package/package_writer.h"

#include <string>

#include "base/timestamp.h"
#include "package/package_templates.h"
#include "script/script_frame.h"
#include "nodes/node_emitter.h"
#include "nodes/nodes_templates.h"
#include "script/script_templates.h"

namespace zemc {

namespace {

NodeEmitterContext MakeComponentNodeContext(
    const Component& component, const BuiltinNames& builtins) {
  NodeEmitterContext context;
  context.kind = NodeOwnerKind::kComponent;
  context.builtins = {builtins.SetGlobalError, builtins.LoggerTraceVar,
                      builtins.SetDefaultExceptNode,
                      builtins.GetDefaultExceptNode};
  context.functionPrefix = ComponentNodePrefix(component);
  context.ownerName = component.RefImpl;
  context.stepId = 0;
  ScriptOwnerTexts owners = ScriptOwnersOf(component);
  context.logicOwner = std::move(owners.logic);
  context.argOwner = std::move(owners.arg);
  context.typeOwner = std::move(owners.type);
  return context;
}

int WriteHeadAndComment(WriterContext& ctx, const Package* package) {
  if (package == nullptr) return 0;
  return WriteHeadsAfter(
      ctx, ctx.out.Write(package_text::kPackageHead, InComment(package->Name),
                         InComment(package->Desp)));
}

// Type-7 nodes import a component's entry function, every other node the
// plain function; the reader has already merged equal pairs.
int WriteImport(WriterContext& ctx, const Package* package) {
  if (package == nullptr) return 0;
  return WriteImportList(ctx, package->Imports, false,
                         Msg::kImportLineFailed);
}

int WriteBuiltinSet(WriterContext& ctx, const Package* package,
                    BuiltinNames* builtins) {
  if (package == nullptr) return 0;
  return WriteBuiltins(ctx, builtins);
}

// The entry function runs the node chain from the entry node; a component
// without nodes only answers False.
int WriteComponentEntry(WriterContext& ctx, const Component& component,
                        const BuiltinNames& builtins) {
  char stamp[kTimestampSize];
  FormatTimestamp(stamp);
  const std::string entry = ComponentEntryName(component);
  ScriptStream& out = ctx.out;
  const FunctionLines lines(out, entry);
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
                   builtins.SetDefaultExceptNode,
                   NodeFunctionName(ComponentNodePrefix(component),
                                    nodes->Entry->Id)
                       .c_str()) &&
         out.Write(nodes_text::kNodeChainExit) &&
         out.Write(script_text::kExceptBlock, kEmptyText,
                   builtins.SetGlobalError, "None");
}

int WriteComponent(WriterContext& ctx, const Component& component,
                   const BuiltinNames& builtins) {
  ElementScope scope(ctx.diag, component.Offset, component.End);
  if (component.Nodes != nullptr) {
    NodeEmitterContext context = MakeComponentNodeContext(component, builtins);
    if (!WriteNodes(ctx, context, component.Nodes)) {
      ctx.diag.Report<Msg::kComponentNodesWriteFailed>(component.Id);
      return 0;
    }
  }
  return WriteComponentEntry(ctx, component, builtins);
}

// Newest first, so the script shows the components in the reverse of their
// document order.
int WriteComponents(WriterContext& ctx, const Package* package,
                    const BuiltinNames& builtins) {
  if (package == nullptr) return 0;
  const Component* component = package->Components;
  for (uint32_t i = 0; i < package->Count && component != nullptr; ++i) {
    if (!WriteComponent(ctx, *component, builtins)) return 0;
    component = component->Next;
  }
  return 1;
}

}  // namespace

int WritePackageScript(WriterContext& ctx, const Package& model) {
  const Package* package = &model;
  BuiltinNames builtins = {};
  if (!WriteHeadAndComment(ctx, package)) {
    ctx.diag.Report<Msg::kWriteHeadFailed>();
    return 0;
  }
  if (!WriteImport(ctx, package)) {
    ctx.diag.Report<Msg::kWriteImportsFailed>();
    return 0;
  }
  if (!WriteGlobalVar(ctx)) {
    ctx.diag.Report<Msg::kWriteGlobalVarFailed>();
    return 0;
  }
  if (!WriteBuiltinSet(ctx, package, &builtins)) {
    ctx.diag.Report<Msg::kWriteBuiltinFailed>();
    return 0;
  }
  if (!WriteComponents(ctx, package, builtins)) {
    ctx.diag.Report<Msg::kWriteComponentsFailed>();
    return 0;
  }
  return 1;
}

}  // namespace zemc
