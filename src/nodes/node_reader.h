// The node-list reader shared by trade steps and package components.
//
// Both documents describe nodes the same way; they differ only in the codes
// of their messages (the ctx's kind picks them), the import-failure
// text, where imports are registered and whether a debug section may be
// read. So there is one reader.
#ifndef ZEMC_NODES_NODE_READER_H_
#define ZEMC_NODES_NODE_READER_H_

#include <cstdint>

#include "read/reader_context.h"
#include "model/project.h"
#include "xml/xml_element.h"

namespace zemc {

// Where a node list belongs.
struct NodeOwner {
  uint32_t id;             // step Id or component Id, for messages
  ImportEntry** imports;   // the list node imports are registered in
  bool virtualMode;        // debug sections are read (trades only)
};

// Reads the Nodes of an Implementation element into a new table. Prints its
// own lines and returns 1 or 0; a failed node ends the list but keeps the
// table with the nodes read before it, unless memory ran out or the node's
// Target cannot form the Python names the script would make of it.
int ReadNodeList(ReaderContext& ctx, const NodeOwner& owner,
                 const XmlElement* implementation, NodeTable** table);

// Fills a new entry and puts it at the head of the list.
void AddImportEntry(ReaderContext& ctx, ImportEntry** list,
                    ImportEntry* entry, uint32_t isEntry, char* module,
                    char* method);

// Adds (module, method) to the list unless an equal pair is there. 1 when
// the pair is in the list afterwards; 0 (without a message other than the
// allocation line, `kAllocFailed`) on failure.
template <Msg kAllocFailed>
int RegisterImport(ReaderContext& ctx, ImportEntry** list,
                   uint32_t isEntry, char* module, char* method) {
  if (list == nullptr || module == nullptr || method == nullptr) return 0;
  // An equal pair keeps its first entry and that entry's form.
  if (ctx.FindImport(list, module, method) != nullptr) return 1;
  ImportEntry* entry = ctx.pool.New<ImportEntry>();
  if (entry == nullptr) {
    ctx.diag.Report<kAllocFailed>();
    return 0;
  }
  AddImportEntry(ctx, list, entry, isEntry, module, method);
  return 1;
}

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_READER_H_
