// The model of a Package document. Nodes, node tables and import entries
// are the project's records; a package has one import list for the whole
// document.
#ifndef ZEMC_MODEL_PACKAGE_H_
#define ZEMC_MODEL_PACKAGE_H_

#include <cstdint>

#include "model/project.h"

namespace zemc {

constexpr uint32_t kUniqueNameSize = 32;

struct Component {
  uint32_t Offset;  // where its start tag stands in the loaded text
  uint32_t End;     // past its end tag
  uint32_t Id;
  uint32_t Usage;
  char* RefImpl;
  char* UniqueName;  // pooled buffer of kUniqueNameSize bytes, "F%X%X"
  char* Desp;
  NodeTable* Nodes;  // null when Usage is 0
  Component* Next;   // read before this one
};

struct Package {
  char* Name;
  char* Desp;
  uint32_t Total;
  uint32_t Count;
  ImportEntry* Imports;    // newest first
  Component* Components;   // newest first
};

}  // namespace zemc

#endif  // ZEMC_MODEL_PACKAGE_H_
