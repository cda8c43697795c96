// The node-list reader shared by trade steps and package components.
//
// Both documents describe nodes the same way; they differ only in the codes
// of their messages, the import-failure text, where imports are registered
// and whether a debug section may be read. Those differences are the data
// below, so there is one reader.
#ifndef ZEMC_NODES_NODE_READER_H_
#define ZEMC_NODES_NODE_READER_H_

#include <cstdint>

#include "compiler/compiler_base.h"
#include "compiler/model.h"
#include "xml/xml_element.h"

namespace zemc {

struct NodeReaderCodes {
  uint32_t nodesMissing;    // no Nodes element
  uint32_t tableAlloc;      // the NodeTable
  uint32_t nodeFailed;      // "Read Section [ Nodes.Node[X] ] failed"
  uint32_t nodeAlloc;       // a Node
  uint32_t idRange;         // Id of 1023 or more
  uint32_t desp;            // no Desp
  uint32_t target;          // no Target
  uint32_t debug;           // debug section failed (virtual mode only)
  uint32_t inArgs;          // input arguments failed
  uint32_t outArgs;         // output arguments failed
  uint32_t logic;           // logic failed
  uint32_t multiEntry;      // a second Type-2 node
  uint32_t multiException;  // a second Type-6 node
  uint32_t inArgsMissing;   // no InArgs
  uint32_t argValue;        // an input argument text could not be taken
  uint32_t inArgsTotal;     // input arguments taken differ from Total
  uint32_t outArgsMissing;  // no OutArgs
  uint32_t outArgValue;     // an output text could not be taken; 0: keep a null entry silently
  uint32_t outArgsTotal;    // output arguments taken differ from Total
  uint32_t logicMissing;    // no Logic
  uint32_t importAlloc;     // an ImportEntry
  uint32_t slotsAlloc;      // growing the slot table (no code of the document format)
  uint32_t argListAlloc;    // an argument or debug-code array (likewise)
  // printf text with two %u: the owner's Id (step or component) and the
  // node's Id.
  const char* importFailed;
  uint32_t targetName;      // a Target that cannot form its Python names
  // The owner's writers refuse a call node (Types 1, 7, 11) without a
  // method with a line of their own, so the reader leaves that case to them.
  bool writerRefusesNoMethod;
};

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
int ReadNodeList(CompilerBase& compiler, const NodeReaderCodes& codes,
                 const NodeOwner& owner, const XmlElement* implementation,
                 NodeTable** table);

// Adds (module, method) to the list unless an equal pair is there. 1 when
// the pair is in the list afterwards; 0 (without a message other than the
// allocation line) on failure.
int RegisterImport(CompilerBase& compiler, ImportEntry** list,
                   uint32_t isEntry, char* module, char* method,
                   uint32_t allocCode);

// The trade step's codes.
extern const NodeReaderCodes kStepNodeCodes;

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_READER_H_
