#include <cstdint>

#include "base/python_text.h"
#include "read/counted_container.h"
#include "package/package_reader.h"
#include "package/unique_name.h"
#include "nodes/node_reader.h"
#include "xml/navigation.h"

namespace zemc {

namespace {

// Name and Desp are required; a Total of 0 (or none) leaves nothing to read.
int ReadPackageHead(ReaderContext& ctx, Package* package,
                    const XmlElement* root) {
  package->Name = ctx.ReadChildText(root, "Name");
  if (package->Name == nullptr) {
    ctx.diag.Report<Msg::kPackageNameMissing>();
    return 0;
  }
  package->Desp = ctx.ReadChildText(root, "Desp");
  if (package->Desp == nullptr) {
    ctx.diag.Report<Msg::kPackageDespMissing>();
    return 0;
  }
  package->Total =
      static_cast<uint32_t>(ctx.ReadChildInteger(root, "Total"));
  if (package->Total == 0) {
    ctx.diag.Report<Msg::kPackageTotalMissing>();
    return 0;
  }
  return 1;
}

// The three required values of a component; each names the component by
// its Id when missing.
int ReadComponentValues(ReaderContext& ctx, Component* component,
                        const XmlElement* element, XmlElement* implementation) {
  component->RefImpl = ctx.ReadChildText(element, "RefImpl");
  if (component->RefImpl == nullptr) {
    ctx.diag.Report<Msg::kComponentRefImplMissing>(component->Id);
    return 0;
  }
  // The script names the component's entry and node functions after it.
  if (!IsPythonNamePart(component->RefImpl)) {
    ctx.diag.Report<Msg::kComponentRefImplNotPython>(component->Id,
                                                     component->RefImpl);
    return 0;
  }
  component->Desp = ctx.ReadChildText(element, "Desp");
  if (component->Desp == nullptr) {
    ctx.diag.Report<Msg::kComponentDespMissing>(component->Id);
    return 0;
  }
  if (FindFirstChild(element, implementation, "Implementation") != 0) {
    ctx.diag.Report<Msg::kComponentImplementationMissing>(component->Id);
    return 0;
  }
  return 1;
}

// One component, joined to the package only once it is complete. `count`
// is the number of components read before it: it seeds the unique name, so
// the same document always gives the same script.
int ReadComponent(ReaderContext& ctx, Package* package,
                  const XmlElement* element, uint32_t count,
                  UniqueNameSet* names) {
  ElementScope scope = ctx.Scope(element);
  auto* component = NewRecord<Component, Msg::kComponentAlloc>(ctx);
  if (component == nullptr) return 0;
  component->Offset = ctx.diag.currentElement;
  component->End = ctx.diag.currentElementEnd;
  component->UniqueName =
      static_cast<char*>(ctx.pool.Allocate(kUniqueNameSize));
  if (component->UniqueName == nullptr) {
    ctx.diag.Report<Msg::kComponentNameAlloc>();
    return 0;
  }
  MakeUniqueName(component->UniqueName, count, names);

  component->Id =
      static_cast<uint32_t>(ctx.ReadChildInteger(element, "Id"));
  XmlElement implementation = EmptyElement();
  if (!ReadComponentValues(ctx, component, element, &implementation)) {
    return 0;
  }
  component->Usage =
      ctx.ReadChildInteger(&implementation, "Usage") != 0 ? 1 : 0;
  if (component->Usage != 0) {
    NodeOwner owner = {component->Id, &package->Imports, false};
    if (!ReadNodeList(ctx, owner, &implementation, &component->Nodes)) {
      ctx.diag.Report<Msg::kComponentNodesFailed>(component->Id);
      return 0;
    }
  }
  component->Next = package->Components;
  package->Components = component;
  return 1;
}

// Every Component element in document order; the first failure stops the
// walk, and the count read must match Total.
int ReadComponents(ReaderContext& ctx, Package* package,
                   const XmlElement* root) {
  UniqueNameSet names;
  XmlElement element = EmptyElement();
  while (NextChild(root, &element, "Component") == 0) {
    if (!ReadComponent(ctx, package, &element, package->Count, &names)) {
      ctx.diag.Report<Msg::kComponentFailed>(
          static_cast<int32_t>(package->Count));
      break;
    }
    ++package->Count;
  }
  if (package->Count != package->Total) {
    ctx.diag.Report<Msg::kComponentsTotalIncorrect>();
    return 0;
  }
  // A component beyond Total that failed for want of memory is no document
  // fault to overlook.
  if (ctx.MemoryRefused()) return 0;
  ctx.diag.FailureTolerated();
  return 1;
}

}  // namespace

bool ReadPackage(ReaderContext& ctx, Package** model) {
  *model = nullptr;
  XmlElement root = EmptyElement();
  if (!ctx.FindRoot("Package", &root)) {
    ctx.diag.Report<Msg::kPackageRootMissing>();
    return false;
  }
  auto* package = NewRecord<Package, Msg::kPackageAlloc>(ctx);
  *model = package;
  if (package == nullptr) return false;
  if (!ReadPackageHead(ctx, package, &root)) {
    ctx.diag.Report<Msg::kHeadReadFailed>();
    return false;
  }
  ctx.diag.Report<Msg::kCompilingPackage>(package->Name, package->Desp);
  if (!ReadComponents(ctx, package, &root)) {
    ctx.diag.Report<Msg::kPackageComponentsFailed>();
    return false;
  }
  // Whatever a reader did without, the model is not whole.
  if (ctx.MemoryRefused()) return false;
  ctx.diag.Report<Msg::kObjectCompiled>();
  return true;
}

}  // namespace zemc
