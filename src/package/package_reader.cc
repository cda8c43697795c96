// Reading a Package document into the model: the head, the components and,
// through the node-list reader shared with trade steps, each component's
// nodes.
#include <cstdint>

#include "base/python_text.h"
#include "package/package_compiler.h"
#include "package/unique_name.h"
#include "nodes/node_reader.h"
#include "xml/navigation.h"

namespace zemc {

namespace {

const NodeReaderCodes kComponentNodeCodes = {
    645,   // nodesMissing
    653,   // tableAlloc
    668,   // nodeFailed
    758,   // nodeAlloc
    766,   // idRange
    773,   // desp
    787,   // target
    0,     // debug: package nodes are never debug nodes
    848,   // inArgs
    854,   // outArgs
    860,   // logic
    873,   // multiEntry
    900,   // multiException
    937,   // inArgsMissing
    951,   // argValue
    964,   // inArgsTotal
    999,   // outArgsMissing
    0,     // outArgValue: a null entry is reported when the node is written
    1015,  // outArgsTotal
    1050,  // logicMissing
    722,   // importAlloc
    660,   // slotsAlloc
    944,   // argListAlloc
    "ERROR: Register Import [ Component[%u].Node[%u] ] failed\n",
    792,    // targetName
    false,  // writerRefusesNoMethod: a component's writers do not check
};

// Name and Desp are required; a Total of 0 (or none) leaves nothing to read.
int ReadPackageHead(CompilerBase& compiler, Package* package,
                    const XmlElement* root) {
  package->Name = compiler.ReadChildText(root, "Name");
  if (package->Name == nullptr) {
    compiler.Print("ERROR: CODE=%u DESP=Read [Package.Name] failure!\n", 440u);
    return 0;
  }
  package->Desp = compiler.ReadChildText(root, "Desp");
  if (package->Desp == nullptr) {
    compiler.Print("ERROR: Read [Package].Desp failed\n");
    return 0;
  }
  package->Total =
      static_cast<uint32_t>(compiler.ReadChildInteger(root, "Total"));
  if (package->Total == 0) {
    compiler.Print("ERROR: Read [Package].Total failed\n");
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
    compiler.Print("ERROR: Read [ Component[%u].RefImpl ] failed\n",
                   component->Id);
    return 0;
  }
  // The script names the component's functions "COMP_%s_ENTRY" and
  // "%s_%s_NODE%u" after it.
  if (!IsPythonNamePart(component->RefImpl)) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Component[%u].RefImpl(%s) cannot form a Python "
        "name\n",
        536u, component->Id, component->RefImpl);
    return 0;
  }
  component->Desp = compiler.ReadChildText(element, "Desp");
  if (component->Desp == nullptr) {
    compiler.Print("ERROR: Read [ Component[%u].Desp ] failed\n",
                   component->Id);
    return 0;
  }
  if (FindFirstChild(element, implementation, "Implementation") != 0) {
    compiler.Print("ERROR: Read [ Component[%u].Implementation ] failed\n",
                   component->Id);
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
  Component* component = compiler.pool.New<Component>();
  if (component == nullptr) {
    compiler.Print("ERROR: CODE=%u DESP=Allocate Memory failure!\n", 525u);
    return 0;
  }
  component->Offset = compiler.currentElement;
  component->UniqueName =
      static_cast<char*>(compiler.pool.Allocate(kUniqueNameSize));
  if (component->UniqueName == nullptr) {
    compiler.Print("ERROR: CODE=%u DESP=Allocate Memory failure!\n", 532u);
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
    if (!ReadNodeList(compiler, kComponentNodeCodes, owner, &implementation,
                      &component->Nodes)) {
      compiler.Print(
          "ERROR: Read [ Component[%u].Implementation.Nodes ] failed\n",
          component->Id);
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
      compiler.Print(
          "ERROR: CODE=%u DESP=Read Section [ Component[%d] ] failed\n", 488u,
          static_cast<int>(package->Count));
      break;
    }
    ++package->Count;
  }
  if (package->Count != package->Total) {
    compiler.Print("ERROR: CODE=%u DESP=Components Member Total Incorrect\n",
                   497u);
    return 0;
  }
  // A component beyond Total that failed for want of memory is no document
  // fault to overlook.
  return compiler.MemoryRefused() ? 0 : 1;
}

}  // namespace

int PackageCompiler::BuildPackageObject() {
  package = nullptr;
  XmlElement root = EmptyElement();
  if (FindRootElement(&source, &root, "Package") != 0) {
    Print("ERROR: CODE=%u DESP=ERROR: Read Root Section [Package] failed\n",
          311u);
    return 0;
  }
  package = pool.New<Package>();
  if (package == nullptr) {
    Print("ERROR: CODE=%u DESP=Allocate Memory failure!\n", 318u);
    return 0;
  }
  if (!ReadPackageHead(*this, package, &root)) {
    Print("ERROR: CODE=%u DESP=ERROR: Read [Project].Head failed\n", 324u);
    return 0;
  }
  Print("ZEMC:Compiling Package %s(%s) to Object......!\n", package->Name,
        package->Desp);
  if (!ReadComponents(*this, package, &root)) {
    Print("ERROR: CODE=%u DESP=ERROR: Read [Package].Component failed\n", 332u);
    return 0;
  }
  // Whatever a reader did without, the model is not whole.
  if (MemoryRefused()) return 0;
  Print("ZEMC:Object Compiled!\n");
  return 1;
}

}  // namespace zemc
