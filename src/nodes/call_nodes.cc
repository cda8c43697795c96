// Nodes that call out of the step or component: argument calls (Type 11),
// list calls (Type 1) and component entry calls (Type 7).
#include <algorithm>
#include <cstring>

#include "nodes/node_writers.h"
#include "nodes/nodes_templates.h"

namespace zemc {

using namespace nodes_text;

namespace {

bool MethodEmpty(const Node* node) {
  return node->Method == nullptr || node->Method[0] == '\0';
}

// A missing method is refused by a ctx that makes the check. True
// after the refusal was printed.
template <Msg kNoMethod>
bool RefusedForMissingMethod(const NodeFunction& f) {
  if (!f.ctx.diag.Makes(kNoMethod) || !MethodEmpty(f.node)) return false;
  FailLogic<kNoMethod>(f);
  return true;
}

// A call node without any jump is refused before anything of it is
// written; otherwise its comment, guarded head and, in the handler, the
// reset open it. False after the refusal or a failed write.
template <Msg kNoLogic>
bool OpenCallNode(const NodeFunction& f) {
  if (f.node->NoLogic) return FailLogic<kNoLogic>(f);
  return WriteGuardedOpening(f) && WriteHandlerReset(f);
}

// A whole dictionary is passed as it is and logged by name only; any other
// expression is logged with its value.
bool WriteInArg(const NodeFunction& f, uint32_t i, const char* text) {
  if (text[0] == '\0') return f.Write(kNodeArgNone, i, i);
  if (std::strcmp(text, "__REQ__") == 0 || std::strcmp(text, "__RSP__") == 0) {
    return f.Write(kNodeArgDict, i, text, i, text);
  }
  return f.Write(kNodeArgValue, i, text, f.builtins.LoggerTraceVar, i, i);
}

bool WriteArgCall(const NodeFunction& f, uint32_t count) {
  if (!f.Write(kNodeCallOpen, CallName(f.node).c_str())) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!f.Write(i + 1 < count ? kNodeCallArg : kNodeCallLastArg, i)) {
      return false;
    }
  }
  return f.Write(kNodeCallClose);
}

// An empty out-argument leaves its returned value unused; the others keep
// their positions.
template <Msg kNull, Msg kFormat>
int WriteOutValues(const NodeFunction& f) {
  const Node* node = f.node;
  const char* setError = f.builtins.SetGlobalError;
  if (!f.Write(kNodeOutValueBlock, setError, f.Failure(), setError,
               f.Failure(), node->OutArgCount, setError, node->OutArgCount,
               f.Failure())) {
    return 0;
  }
  const uint32_t count = std::min(node->OutArgCount, kMaxArgs);
  for (uint32_t i = 0; i < count; ++i) {
    const char* target = ArgAt(node->OutArgs, node->OutArgCount, i);
    if (target == nullptr) return FailOutArg<kNull>(f, i);
    if (target[0] == '\0') continue;
    if (CheckOutArgTarget(target) != 0) return FailOutArg<kFormat>(f, i);
    if (!f.Write(kNodeOutArgAssign, target, i, f.builtins.LoggerTraceVar, i,
                 target)) {
      return 0;
    }
  }
  return f.Write(kNodeOutValueMissing) &&
                 f.Write(kNodeOutValueDiagnostics, setError)
             ? 1
             : 0;
}

bool WriteInputList(const NodeFunction& f) {
  const Node* node = f.node;
  const uint32_t count = std::min(node->InArgCount, kMaxArgs);
  if (count == 0) return f.Write(kNodeEmptyInputList);
  if (!f.Write(kNodeInputListOpen)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const char* text = TextOf(ArgAt(node->InArgs, node->InArgCount, i));
    if (!f.Write(i + 1 < count ? kNodeListItem : kNodeListLastItem,
                 text[0] != '\0' ? text : "None")) {
      return false;
    }
  }
  return f.Write(kNodeInputListClose, f.builtins.LoggerTraceVar);
}

int WriteKeyList(const NodeFunction& f) {
  const Node* node = f.node;
  const uint32_t count = std::min(node->OutArgCount, kMaxArgs);
  if (count == 0) return f.Write(kNodeEmptyKeyList) ? 1 : 0;
  if (!f.Write(kNodeKeyListOpen)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char* key = ArgAt(node->OutArgs, node->OutArgCount, i);
    if (key == nullptr) return FailOutArg<Msg::kListCallOutArgNull>(f, i);
    if (CheckOutArgKey(key) != 0) {
      return FailOutArg<Msg::kListCallOutArgKey>(f, i);
    }
    if (!f.Write(i + 1 < count ? kNodeListItem : kNodeListLastItem, key)) {
      return 0;
    }
  }
  return f.Write(kNodeKeyListClose, f.builtins.LoggerTraceVar) ? 1 : 0;
}

}  // namespace

int WriteListCallResult(const NodeFunction& f, uint32_t itemsStated) {
  return WriteResultListCheck(f, itemsStated) && WriteDiagnosticsLine(f) &&
                 WriteResultCodeLog(f) && WriteJumpChain(f) &&
                 WriteExceptionBlock(f)
             ? 1
             : 0;
}

int WriteArgCallResult(const NodeFunction& f, bool debugForm) {
  if (!WriteResultListCheck(f, kResultItemsStated)) return 0;
  if (f.node->OutArgCount > 0) {
    const int written =
        debugForm
            ? WriteOutValues<Msg::kDebugOutArgNull, Msg::kDebugOutArgFormat>(f)
            : WriteOutValues<Msg::kArgCallOutArgNull,
                             Msg::kArgCallOutArgFormat>(f);
    if (!written) return 0;
  } else if (!WriteDiagnosticsLine(f)) {
    return 0;
  }
  return WriteResultCodeLog(f) && WriteJumpChain(f) && WriteExceptionBlock(f)
             ? 1
             : 0;
}

int WriteArgCallNode(const NodeFunction& f) {
  const Node* node = f.node;
  if (!OpenCallNode<Msg::kArgCallNoLogic>(f)) return 0;
  const uint32_t count = std::min(node->InArgCount, kMaxArgs);
  for (uint32_t i = 0; i < count; ++i) {
    if (!WriteInArg(f, i, TextOf(ArgAt(node->InArgs, node->InArgCount, i)))) {
      return 0;
    }
  }
  if (RefusedForMissingMethod<Msg::kArgCallNoMethod>(f)) return 0;
  if (!WriteArgCall(f, count)) return 0;
  return WriteArgCallResult(f, false);
}

// The called function gets both lists and stores its outputs itself.
int WriteListCallNode(const NodeFunction& f) {
  const Node* node = f.node;
  if (!OpenCallNode<Msg::kListCallNoLogic>(f) || !WriteInputList(f) ||
      !WriteKeyList(f) ||
      RefusedForMissingMethod<Msg::kListCallNoMethod>(f)) {
    return 0;
  }
  if (!f.Write(kNodeListCall, CallName(node).c_str())) return 0;
  return WriteListCallResult(f, kResultItemsStated);
}

// A component entry answers True or False: code 1 names the node for True,
// code 0 the node for False, and anything unexpected is a fault of the
// called component.
int WriteComponentNode(const NodeFunction& f) {
  const Node* node = f.node;
  if (!OpenCallNode<Msg::kComponentNoLogic>(f) ||
      RefusedForMissingMethod<Msg::kComponentNoMethod>(f)) {
    return 0;
  }
  if (!f.Write(kNodeComponentCall, CallName(node).c_str()) ||
      !f.Write(kNodeBoolResultLog)) {
    return 0;
  }
  const Node* onTrue = f.Target(1);
  const Node* onFalse = f.Target(0);
  if (onTrue == nullptr && onFalse == nullptr) {
    return WriteNoLogicTail(f) && WriteExceptionBlock(f) ? 1 : 0;
  }
  bool written = true;
  if (onTrue != nullptr) {
    written = f.Write(kNodeBoolJumpTrue, f.NameOf(onTrue).c_str()) &&
              (onFalse == nullptr ||
               f.Write(kNodeBoolJumpFalse, f.NameOf(onFalse).c_str()));
  } else {
    written = f.Write(kNodeBoolJumpNotTrue, f.NameOf(onFalse).c_str());
  }
  return written &&
                 f.Write(kNodeWrongBoolTail, f.builtins.SetGlobalError,
                         f.Failure()) &&
                 WriteExceptionBlock(f)
             ? 1
             : 0;
}

}  // namespace zemc
