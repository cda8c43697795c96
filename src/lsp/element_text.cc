/*
 * Turns element facts into the UTF-8 words the editor shows. The compiled records hold their texts
 * in GBK, so labels are first put together in GBK by the label helpers and converted once, at the
 * point of return. A fact carries untyped pointers, and its kind decides which record type they
 * are cast to; a fact whose kind and record disagree would be read as the wrong struct. Names and
 * descriptions are made separately, and the title joins the two.
 */
#include "lsp/element_text.h"

#include "base/source_encoding.h"
#include "model/identity.h"

namespace zemc {

// The result is never null: an unknown Type gives an empty string, so callers test the first
// character before they use the words.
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

// The dot is written only after a module that isn't empty: module "m" and method "f" give "m.f",
// no module gives plain "f".
std::string NodeTarget(const Node& node) {
  std::string target = Utf8FromGbk(node.Module);
  if (!target.empty()) target += '.';
  return target + Utf8FromGbk(node.Method);
}

namespace {

// The label of a step's or component's own element, as messages name it.
std::string OwnerLabel(const ElementFact& element);

// The pointer must be to a Trade; nothing here can check it. The label comes back still in GBK,
// ready to be built into a longer one.
std::string TradeLabelOf(const void* trade) {
  return TradeLabel(static_cast<const Trade*>(trade)->Name);
}

}  // namespace

std::string ElementName(const ElementFact& element) {
  switch (element.kind) {
    case ElementKind::kProject:
      return "Project";
    case ElementKind::kSegment:
      return "Segment " +
             Utf8FromGbk(static_cast<const Segment*>(element.record)->Name);
    case ElementKind::kTrade:
      return Utf8FromGbk(TradeLabelOf(element.record).c_str());
    case ElementKind::kStep:
      // A step's owner is its trade, so the label needs no other lookup.
      return Utf8FromGbk(
          StepLabel(TradeLabelOf(element.owner),
                    static_cast<const Step*>(element.record)->Id)
              .c_str());
    // A node's owner may be a step or a component, which is why its prefix goes through
    // OwnerLabel.
    case ElementKind::kNode:
      return Utf8FromGbk(
          NodeLabel(OwnerLabel(element),
                    static_cast<const Node*>(element.record)->Id)
              .c_str());
    case ElementKind::kPyFunction:
      return Utf8FromGbk(
          PyFunctionLabel(static_cast<const PyFunction*>(element.record)->Name)
              .c_str());
    case ElementKind::kPackage:
      return "Package";
    case ElementKind::kComponent:
      return Utf8FromGbk(
          ComponentLabel(static_cast<const Component*>(element.record)->RefImpl)
              .c_str());
  }
  return "";
}

namespace {

// Returns GBK, since the caller converts the whole label. For a node in a step, `owner` is the
// step and `trade` the trade above it; for a node in a component, `trade` is not read.
std::string OwnerLabel(const ElementFact& node) {
  if (node.ownerKind == ElementKind::kComponent) {
    return ComponentLabel(static_cast<const Component*>(node.owner)->RefImpl);
  }
  const auto* step = static_cast<const Step*>(node.owner);
  return StepLabel(TradeLabelOf(node.trade), step->Id);
}

}  // namespace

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
    // Projects and packages have no description to read, so the pointer stays null for them.
    default:
      break;
  }
  return Utf8FromGbk(desp);
}

std::string ElementTitle(const ElementFact& element) {
  const std::string description = ElementDescription(element);
  const std::string name = ElementName(element);
  // The space is added only with a description, so a bare name has no trailing blank: "Segment S1"
  // stays as it is, and with "Intake" becomes "Segment S1 Intake".
  return description.empty() ? name : name + " " + description;
}

}  // namespace zemc
