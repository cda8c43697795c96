// The error lines of the node writers. Each names its owner with one whole
// prefix taken from the emitter context ("Trade(Q100:desc).Step[1]",
// "Component[7]", ...), so one format serves trades and components alike.
#ifndef ZEMC_NODES_NODE_MESSAGES_H_
#define ZEMC_NODES_NODE_MESSAGES_H_

namespace zemc {

// Code, logic owner, node Id.
constexpr char kNoLogicExistMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u] NO Logic Exist\n";
constexpr char kNoLogic1Message[] =
    "ERROR: CODE=%u DESP=%s.Node[%u] NO Logic[1]\n";
constexpr char kNoLogic0Message[] =
    "ERROR: CODE=%u DESP=%s.Node[%u] NO Logic[0]\n";
constexpr char kNoMethodMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u] NO Method\n";

// Code, argument owner, node Id, out-argument index.
constexpr char kOutArgNullMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u].OutArg[%u] is NULL\n";
constexpr char kOutArgFormatMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u].OutArg[%u] format incorrect\n";
constexpr char kOutArgKeyMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u].OutArg[%u] must key string only\n";

// Code, type owner, node Id, node Type.
constexpr char kTypeIncorrectMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u].Type[%u] Incorrect\n";
constexpr char kDebugModeErrorMessage[] =
    "ERROR: CODE=%u DESP=%s.Node[%u].Type[%u] DebugMode Error\n";

}  // namespace zemc

#endif  // ZEMC_NODES_NODE_MESSAGES_H_
