// The writers of the node Types: each writes one whole node function, or
// prints its own line and returns 0. A failed write returns 0 silently.
#ifndef ZEMC_NODES_NODE_WRITERS_H_
#define ZEMC_NODES_NODE_WRITERS_H_

#include "nodes/node_frame.h"

namespace zemc {

// Flow nodes (Types 2 to 6).
int WriteEntryNode(const NodeFunction& f);
int WriteReturnNode(const NodeFunction& f, bool value);
int WriteInlineNode(const NodeFunction& f);
int WriteExceptionDefaultNode(const NodeFunction& f);

// Call nodes (Types 1, 7, 11).
int WriteListCallNode(const NodeFunction& f);
int WriteComponentNode(const NodeFunction& f);
int WriteArgCallNode(const NodeFunction& f);

// What follows a list call once `_Result_` is set: the result-list check
// (its message stating the items given), the diagnostics line, the jumps
// and the exception block.
int WriteListCallResult(const NodeFunction& f, uint32_t itemsStated);
// What follows an argument call once `_Result_` is set: the result-list
// check, the out-values (failing with the debug node's lines in
// `debugForm`) or the diagnostics line, the jumps and the exception block.
int WriteArgCallResult(const NodeFunction& f, bool debugForm);

// Debug nodes, whatever their Type.
int WriteDebugNode(const NodeFunction& f);

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_WRITERS_H_
