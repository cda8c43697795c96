// Inlay hints after each jump value (the target's description) and each
// Type (its words), and code lenses counting the calls of components and
// PyFunctions.
#include "base/source_encoding.h"
#include "lsp/element_text.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

json Hint(Server& server, Document& document, uint32_t entry,
          const std::string& label) {
  const XmlView& view = document.compiled()->view();
  uint32_t from = 0;
  const std::string_view value = view.Value(entry, &from);
  const uint32_t end = from + static_cast<uint32_t>(value.size());
  return {{"position",
           PositionJson(document.positions().PositionOf(end, server.encoding))},
          {"label", label},
          {"paddingLeft", true}};
}

std::string TargetLabel(const Document& document, uint32_t offset) {
  const ElementFact* target = document.facts().At(offset);
  if (target == nullptr) return "";
  const std::string description = ElementDescription(*target);
  return "→ " + (description.empty() ? ElementName(*target) : description);
}

json InlayHints(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json hints = json::array();
  const CompiledDocument* compiled = document.compiled();
  if (compiled == nullptr || compiled->view().empty()) return hints;
  const json& range = params.at("range");
  const uint32_t from = document.positions().GbkOffsetOf(
      PositionFrom(range.at("start")), server.encoding);
  const uint32_t to = document.positions().GbkOffsetOf(
      PositionFrom(range.at("end")), server.encoding);
  const DocumentFacts& facts = document.facts();
  for (const Jump& jump : facts.jumps()) {
    if (jump.from < from || jump.from > to) continue;
    const ElementFact* element = facts.At(jump.from);
    const uint32_t entry = JumpEntry(document, jump.from,
                                     element->kind == ElementKind::kStep, jump.code);
    if (entry == XmlView::kNone) continue;
    hints.push_back(Hint(server, document, entry, TargetLabel(document, jump.to)));
  }
  const XmlView& view = compiled->view();
  for (const ElementFact& element : facts.elements()) {
    if (element.kind != ElementKind::kNode || element.offset < from ||
        element.offset > to) {
      continue;
    }
    const uint32_t entry = view.EntryAt(element.offset);
    const uint32_t type = view.Child(entry, "Type");
    const char* words = NodeTypeWords(static_cast<const Node*>(element.record)->Type);
    if (type != XmlView::kNone && *words != '\0') {
      hints.push_back(Hint(server, document, type, words));
    }
  }
  return hints;
}

// How many calls name an element, in its document (a PyFunction) or in the
// workspace (a component).
size_t CallCount(Server& server, Document& document, const ElementFact& element) {
  size_t count = 0;
  if (element.kind == ElementKind::kPyFunction) {
    const std::string name =
        static_cast<const PyFunction*>(element.record)->Name != nullptr
            ? static_cast<const PyFunction*>(element.record)->Name
            : "";
    for (const Call& call : document.facts().calls()) {
      count += call.type == kInlineNode && call.name == name ? 1 : 0;
    }
    return count;
  }
  const auto* component = static_cast<const Component*>(element.record);
  const std::string name = component->RefImpl != nullptr ? component->RefImpl : "";
  for (Document* each : server.Workspace()) {
    for (const Call& call : each->facts().calls()) {
      count += call.type == kComponentCallNode && call.name == name &&
                       call.module == document.module()
                   ? 1
                   : 0;
    }
  }
  return count;
}

json CodeLenses(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json lenses = json::array();
  if (document.compiled() == nullptr) return lenses;
  for (const ElementFact& element : document.facts().elements()) {
    if (element.kind != ElementKind::kPyFunction &&
        element.kind != ElementKind::kComponent) {
      continue;
    }
    const size_t count = CallCount(server, document, element);
    lenses.push_back(
        {{"range", StartTagRange(server, document, element.offset)},
         {"command",
          {{"title", std::to_string(count) +
                         (count == 1 ? " reference" : " references")},
           {"command", ""}}}});
  }
  return lenses;
}

void Advertise(const Server&, json& capabilities) {
  capabilities["inlayHintProvider"] = true;
  capabilities["codeLensProvider"] = {{"resolveProvider", false}};
}

constexpr Method kMethods[] = {
    {"textDocument/inlayHint", InlayHints, nullptr},
    {"textDocument/codeLens", CodeLenses, nullptr},
};

}  // namespace

const MethodTable kHintMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
