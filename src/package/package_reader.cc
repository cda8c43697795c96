// Reading a Package document into the model: the head, the components and,
// through the node-list reader shared with trade steps, each component's
// nodes.
#include <cstdint>

#include "base/python_text.h"
#include "compiler/counted_container.h"
#include "package/package_compiler.h"
#include "package/unique_name.h"
#include "nodes/node_reader.h"
#include "xml/navigation.h"

namespace zemc {

namespace {

// Name and Desp are required; a Total of 0 (or none) leaves nothing to read.
int ReadPackageHead(CompilerBase& compiler, Package* package,
                    const XmlElement* root) {
  package->Name = compiler.ReadChildText(root, "Name");
  if (package->Name == nullptr) {
    compiler.Report<Msg::kPackageNameMissing>();
    return 0;
  }
  package->Desp = compiler.ReadChildText(root, "Desp");
  if (package->Desp == nullptr) {
    compiler.Report<Msg::kPackageDespMissing>();
    return 0;
  }
  package->Total =
      static_cast<uint32_t>(compiler.ReadChildInteger(root, "Total"));
  if (package->Total == 0) {
    compiler.Report<Msg::kPackageTotalMissing>();
    return 0;
  }
  return 1;
}

// The three required values of a component; each names the component by
// its Id when missing.
int ReadComponentValues(CompilerBase& compiler, Component* component,
                        const XmlElement* element, XmlElement* implementation) {
  component->RefImpl = compiler.ReadChildText(element, "RefImpl");
  if (component->RefImpl == nullptr) {
    compiler.Report<Msg::kComponentRefImplMissing>(component->Id);
    return 0;
  }
  // The script names the component's functions "COMP_%s_ENTRY" and
  // "%s_%s_NODE%u" after it.
  if (!IsPythonNamePart(component->RefImpl)) {
    compiler.Report<Msg::kComponentRefImplNotPython>(component->Id,
                                                     component->RefImpl);
    return 0;
  }
  component->Desp = compiler.ReadChildText(element, "Desp");
  if (component->Desp == nullptr) {
    compiler.Report<Msg::kComponentDespMissing>(component->Id);
    return 0;
  }
  if (FindFirstChild(element, implementation, "Implementation") != 0) {
    compiler.Report<Msg::kComponentImplementationMissing>(component->Id);
    return 0;
  }
  return 1;
}

// One component, joined to the package only once it is complete. `count`
// is the number of components read before it: it seeds the unique name, so
// the same document always gives the same script.
int ReadComponent(CompilerBase& compiler, Package* package,
                  const XmlElement* element, uint32_t count,
                  UniqueNameSet* names) {
  ElementScope scope(compiler, element);
  auto* component = NewRecord<Component, Msg::kComponentAlloc>(compiler);
  if (component == nullptr) return 0;
  component->Offset = compiler.currentElement;
  component->UniqueName =
      static_cast<char*>(compiler.pool.Allocate(kUniqueNameSize));
  if (component->UniqueName == nullptr) {
    compiler.Report<Msg::kComponentNameAlloc>();
    return 0;
  }
  MakeUniqueName(component->UniqueName, count, names);

  component->Id =
      static_cast<uint32_t>(compiler.ReadChildInteger(element, "Id"));
  XmlElement implementation = EmptyElement();
  if (!ReadComponentValues(compiler, component, element, &implementation)) {
    return 0;
  }
  component->Usage =
      compiler.ReadChildInteger(&implementation, "Usage") != 0 ? 1 : 0;
  if (component->Usage != 0) {
    NodeOwner owner = {component->Id, &package->Imports, false};
    if (!ReadNodeList(compiler, owner, &implementation, &component->Nodes)) {
      compiler.Report<Msg::kComponentNodesFailed>(component->Id);
      return 0;
    }
  }
  component->Next = package->Components;
  package->Components = component;
  return 1;
}

// Every Component element in document order; the first failure stops the
// walk, and the count read must match Total.
int ReadComponents(CompilerBase& compiler, Package* package,
                   const XmlElement* root) {
  UniqueNameSet names;
  XmlElement element = EmptyElement();
  while (NextChild(root, &element, "Component") == 0) {
    if (!ReadComponent(compiler, package, &element, package->Count, &names)) {
      compiler.Report<Msg::kComponentFailed>(
          static_cast<int32_t>(package->Count));
      break;
    }
    ++package->Count;
  }
  if (package->Count != package->Total) {
    compiler.Report<Msg::kComponentsTotalIncorrect>();
    return 0;
  }
  // A component beyond Total that failed for want of memory is no document
  // fault to overlook.
  if (compiler.MemoryRefused()) return 0;
  compiler.FailureTolerated();
  return 1;
}

}  // namespace

int PackageCompiler::BuildPackageObject() {
  package = nullptr;
  XmlElement root = EmptyElement();
  if (FindRootElement(&source, &root, "Package", &elements) != 0) {
    Report<Msg::kPackageRootMissing>();
    return 0;
  }
  package = NewRecord<Package, Msg::kPackageAlloc>(*this);
  if (package == nullptr) return 0;
  if (!ReadPackageHead(*this, package, &root)) {
    Report<Msg::kHeadReadFailed>();
    return 0;
  }
  Report<Msg::kCompilingPackage>(package->Name, package->Desp);
  if (!ReadComponents(*this, package, &root)) {
    Report<Msg::kPackageComponentsFailed>();
    return 0;
  }
  // Whatever a reader did without, the model is not whole.
  if (MemoryRefused()) return 0;
  Report<Msg::kObjectCompiled>();
  return 1;
}

}  // namespace zemc
