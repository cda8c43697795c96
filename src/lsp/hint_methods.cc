// Inlay hints after each jump value (the target's description) and each
// Type (its words), and code lenses counting the calls of components and
// PyFunctions.
#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <unordered_map>

#include "base/source_encoding.h"
#include "lsp/element_text.h"
#include "lsp/json_limits.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

// Places the label just behind the entry's value: a value of 2 bytes that starts at offset 40 puts
// the hint at 42. The sum is done in byte offsets and converted afterwards, because the client
// counts columns in the negotiated encoding.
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

// Prefers the description, as the value beside the hint already identifies the target; the
// element's name stands in when there is no description.
std::string TargetLabel(const Document& document, uint32_t offset) {
  const ElementFact* target = document.facts().At(offset);
  if (target == nullptr) return "";
  const std::string description = ElementDescription(*target);
  return "→ " + (description.empty() ? ElementName(*target) : description);
}

// Makes two passes over the same range: first the jumps, then the nodes for their Type. Hints
// therefore come out grouped by pass and not in text order.
json InlayHints(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json hints = json::array();
  const CompiledDocument* compiled = document.compiled();
  if (compiled == nullptr || compiled->view().empty()) return hints;
  const json& range = params.at("range");
  // The client's positions become offsets into the GBK text, the same scale as the offsets of
  // jumps and elements, so the tests below are plain comparisons.
  const uint32_t from = document.positions().GbkOffsetOf(
      PositionFrom(range.at("start")), server.encoding);
  const uint32_t to = document.positions().GbkOffsetOf(
      PositionFrom(range.at("end")), server.encoding);
  const DocumentFacts& facts = document.facts();
  for (const Jump& jump : facts.jumps()) {
    // Both ends of the range are included. What is tested is the offset of the element the jump
    // leaves from, not that of the jump value.
    if (jump.from < from || jump.from > to) continue;
    const ElementFact* element = facts.At(jump.from);
    const uint32_t entry = JumpEntry(document, jump.from,
                                     element->kind == ElementKind::kStep, jump.code);
    // Without an entry for the jump in the XML there is no value to put a hint behind.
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
    // A hint needs both a Type written in the XML, to stand behind, and a Type with known words;
    // the number itself is read from the compiled node.
    if (type != XmlView::kNone && *words != '\0') {
      hints.push_back(Hint(server, document, type, words));
    }
  }
  return hints;
}

// How many calls name an element, in its document (a PyFunction) or in the
// workspace (a component).
size_t CallCount(const std::vector<Document*>& workspace, Document& document,
                 const ElementFact& element) {
  // Names are compared as the records hold them, with no conversion. A null name is replaced by ""
  // first, because a std::string can't be built from a null pointer.
  size_t count = 0;
  if (element.kind == ElementKind::kPyFunction) {
    const std::string name =
        static_cast<const PyFunction*>(element.record)->Name != nullptr
            ? static_cast<const PyFunction*>(element.record)->Name
            : "";
    // Just the inline calls of this same document count for a PyFunction, so the workspace is not
    // read on this path.
    for (const Call& call : document.facts().calls()) {
      count += call.type == kInlineNode && call.name == name ? 1 : 0;
    }
    return count;
  }
  const auto* component = static_cast<const Component*>(element.record);
  const std::string name = component->RefImpl != nullptr ? component->RefImpl : "";
  // A component is matched by module and name together: if modules A and B both have a "Debit", a
  // call of A's counts for A alone. The element's own document is counted only if the workspace
  // list holds it.
  for (Document* each : workspace) {
    for (const Call& call : each->facts().calls()) {
      count += call.type == kComponentCallNode && call.name == name &&
                       call.module == document.module()
                   ? 1
                   : 0;
    }
  }
  return count;
}

// What a zemtest coverage file counts of a document: hits by the element's
// label, for the document at `path` (as the file resolves it).
std::unordered_map<std::string, int64_t> CoverageOf(const std::string& file,
                                                    const std::string& path) {
  std::unordered_map<std::string, int64_t> hits;
  // A file that can't be opened, nests too deep, fails to parse or has another format gives an
  // empty map, which the caller takes as no coverage to show.
  std::ifstream in(file, std::ios::binary);
  if (!in) return hits;
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  if (NestsTooDeep(text)) return hits;
  // With exceptions turned off, a failed parse returns a discarded value, which is not an object
  // and so is turned away by the next test.
  const json coverage = json::parse(text, nullptr, false);
  if (!coverage.is_object() || coverage.value("format", "") != "zemtest-coverage" ||
      !coverage.contains("documents") || !coverage["documents"].is_array()) {
    return hits;
  }
  char resolved[PATH_MAX];
  // Links and relative parts are resolved so that two spellings of one path compare equal. If the
  // path can't be resolved, for instance because the file is not on disk, it is compared as given.
  const std::string wanted =
      realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  // Entries of the wrong shape are passed over one by one, so the rest still count. When a label
  // occurs twice, the later one replaces the earlier; hits are not added up.
  const auto take = [&hits](const json& element) {
    if (element.is_object() && element.contains("label") &&
        element["label"].is_string() && element.contains("hits") &&
        element["hits"].is_number_integer()) {
      hits[element["label"].get<std::string>()] = element["hits"].get<int64_t>();
    }
  };
  for (const json& document : coverage["documents"]) {
    if (!document.is_object() || document.value("path", "") != wanted) continue;
    // Trades and components share one walk: the owner itself, then its steps and its direct nodes,
    // then the nodes inside a step. Each array is tested before it is read, since indexing a const
    // object with an absent key is not allowed.
    for (const char* kind : {"trades", "components"}) {
      if (!document.contains(kind) || !document[kind].is_array()) continue;
      for (const json& owner : document[kind]) {
        take(owner);
        for (const char* part : {"steps", "nodes"}) {
          if (!owner.is_object() || !owner.contains(part) || !owner[part].is_array()) continue;
          for (const json& element : owner[part]) {
            take(element);
            if (element.is_object() && element.contains("nodes") && element["nodes"].is_array()) {
              for (const json& node : element["nodes"]) take(node);
            }
          }
        }
      }
    }
  }
  return hits;
}

void AddCoverageLenses(Server& server, Document& document, json& lenses) {
  const std::string& file = server.settings().coverage;
  if (file.empty()) return;
  // A relative setting is taken from the workspace root: "cov.json" under "/w" reads
  // "/w/cov.json". An absolute path, or one with no root to join, is used unchanged.
  const std::string path =
      !file.empty() && file[0] != '/' && !server.root().empty() ? server.root() + "/" + file
                                                                : file;
  const std::unordered_map<std::string, int64_t> hits = CoverageOf(path, document.path());
  if (hits.empty()) return;
  for (const ElementFact& element : document.facts().elements()) {
    if (element.kind != ElementKind::kStep && element.kind != ElementKind::kNode) continue;
    // The label is the join between file and document, so ElementName must spell it just as the
    // coverage file does; a change of the label's form would silently drop the lenses.
    const auto found = hits.find(ElementName(element));
    if (found == hits.end()) continue;
    // An element the file lists with 0 hits is shown as never taken, while one it doesn't list
    // gets no lens: no data is kept apart from no hits.
    const std::string title = found->second > 0
                                  ? "taken ×" + std::to_string(found->second)
                                  : std::string("never taken");
    lenses.push_back({{"range", StartTagRange(server, document, element.offset)},
                      {"command", {{"title", title}, {"command", ""}}}});
  }
}

// Coverage lenses come first, then the reference counts. The empty command makes a lens plain text
// with nothing to run.
json CodeLenses(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json lenses = json::array();
  if (document.compiled() == nullptr) return lenses;
  AddCoverageLenses(server, document, lenses);
  // The workspace is gathered once for all the lenses of the document.
  std::vector<Document*> workspace;
  // The list stays empty for a document without a package; a component's count would then be 0,
  // while PyFunction counts don't depend on it.
  if (document.compiled()->package() != nullptr) workspace = server.Workspace();
  for (const ElementFact& element : document.facts().elements()) {
    if (element.kind != ElementKind::kPyFunction &&
        element.kind != ElementKind::kComponent) {
      continue;
    }
    const size_t count = CallCount(workspace, document, element);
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
  // Lenses are sent complete with their titles, so the client has no second request to make for
  // them.
  capabilities["codeLensProvider"] = {{"resolveProvider", false}};
}

constexpr Method kMethods[] = {
    {"textDocument/inlayHint", InlayHints, nullptr},
    {"textDocument/codeLens", CodeLenses, nullptr},
};

}  // namespace

const MethodTable kHintMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
