#include "lsp/element_text.h"

#include "base/source_encoding.h"

namespace zemc {

const char* NodeTypeWords(uint32_t type) {
  switch (type) {
    case kListCallNode:
      return "list call";
    case kEntryNode:
      return "entry";
    case kTrueExitNode:
      return "true exit";
    case kFalseExitNode:
      return "false exit";
    case kInlineNode:
      return "inline call";
    case kExceptionDefaultNode:
      return "exception default";
    case kComponentCallNode:
      return "component call";
    case kPlaceholderNode:
      return "placeholder";
    case kArgCallNode:
      return "argument call";
    default:
      return "";
  }
}

std::string NodeTarget(const Node& node) {
  std::string target = Utf8FromGbk(node.Module);
  if (!target.empty()) target += '.';
  return target + Utf8FromGbk(node.Method);
}

std::string ElementName(const ElementFact& element) {
  switch (element.kind) {
    case ElementKind::kProject:
      return "Project";
    case ElementKind::kSegment:
      return "Segment " +
             Utf8FromGbk(static_cast<const Segment*>(element.record)->Name);
    case ElementKind::kTrade:
      return "Trade " + Utf8FromGbk(static_cast<const Trade*>(element.record)->Name);
    case ElementKind::kStep:
      return "Step " +
             std::to_string(static_cast<const Step*>(element.record)->Id);
    case ElementKind::kNode:
      return "Node " +
             std::to_string(static_cast<const Node*>(element.record)->Id);
    case ElementKind::kPyFunction:
      return "PyFunction " +
             Utf8FromGbk(static_cast<const PyFunction*>(element.record)->Name);
    case ElementKind::kPackage:
      return "Package";
    case ElementKind::kComponent:
      return "Component " +
             Utf8FromGbk(static_cast<const Component*>(element.record)->RefImpl);
  }
  return "";
}

std::string ElementDescription(const ElementFact& element) {
  const char* desp = nullptr;
  switch (element.kind) {
    case ElementKind::kSegment:
      desp = static_cast<const Segment*>(element.record)->Desp;
      break;
    case ElementKind::kTrade:
      desp = static_cast<const Trade*>(element.record)->Desp;
      break;
    case ElementKind::kStep:
      desp = static_cast<const Step*>(element.record)->Desp;
      break;
    case ElementKind::kNode:
      desp = static_cast<const Node*>(element.record)->Desp;
      break;
    case ElementKind::kPyFunction:
      desp = static_cast<const PyFunction*>(element.record)->Desp;
      break;
    case ElementKind::kComponent:
      desp = static_cast<const Component*>(element.record)->Desp;
      break;
    default:
      break;
  }
  return Utf8FromGbk(desp);
}

std::string ElementTitle(const ElementFact& element) {
  const std::string description = ElementDescription(element);
  const std::string name = ElementName(element);
  return description.empty() ? name : name + " " + description;
}

}  // namespace zemc
