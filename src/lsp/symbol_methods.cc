// The outline of a document (Project › Segment › Trade › Step › Node;
// Package › Component › Node) and the trades, components and PyFunctions
// of every document of the workspace.
#include <algorithm>
#include <unordered_map>

#include "base/source_encoding.h"
#include "lsp/element_text.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

// There is no default label, so compilers that check switches over enums can point out a kind that
// is added later; the return after the switch catches a value outside the cases.
int SymbolKindOf(ElementKind kind) {
  switch (kind) {
    case ElementKind::kProject:
      return 2;  // Module
    case ElementKind::kSegment:
      return 3;  // Namespace
    case ElementKind::kTrade:
      return 5;  // Class
    case ElementKind::kStep:
      return 6;  // Method
    case ElementKind::kNode:
      return 24;  // Event
    case ElementKind::kPyFunction:
      return 12;  // Function
    case ElementKind::kPackage:
      return 4;  // Package
    case ElementKind::kComponent:
      return 5;  // Class
  }
  return 13;
}

json SymbolOf(Server& server, Document& document, const ElementFact& element) {
  const XmlView& view = document.compiled()->view();
  // The view is asked for an entry only when it has some. Without an entry the range falls back to
  // one unit after the offset, so it is not empty.
  const uint32_t entry = view.empty() ? XmlView::kNone : view.EntryAt(element.offset);
  const uint32_t end = entry != XmlView::kNone ? view.End(entry) : element.offset + 1;
  json symbol = {
      {"name", ElementName(element)},
      {"kind", SymbolKindOf(element.kind)},
      {"range", RangeJson(document, element.offset, end, server.encoding)},
      {"selectionRange", StartTagRange(server, document, element.offset)},
      {"children", json::array()}};
  const std::string description = ElementDescription(element);
  if (!description.empty()) symbol["detail"] = description;
  // Only for this kind is the untyped record read as a Node, so the test must stand before the
  // cast. The detail set above is overwritten: the type's words come first, then the description
  // if there is one.
  if (element.kind == ElementKind::kNode) {
    const char* words = NodeTypeWords(static_cast<const Node*>(element.record)->Type);
    symbol["detail"] = description.empty() ? std::string(words)
                                           : std::string(words) + " " + description;
  }
  return symbol;
}

// The element's parent in the outline.
const void* ParentOf(const ElementFact& element) {
  return element.kind == ElementKind::kProject ? nullptr : element.owner;
}

// Recurses over indices into the elements. DocumentSymbols puts each index into exactly one list,
// either the tops or one parent's children, so what is reached from a top is a tree and the
// recursion ends.
json BuildSymbol(Server& server, Document& document, size_t i,
                 const std::vector<std::vector<size_t>>& children) {
  const ElementFact& element = document.facts().elements()[i];
  json symbol = SymbolOf(server, document, element);
  for (size_t child : children[i]) {
    symbol["children"].push_back(BuildSymbol(server, document, child, children));
  }
  return symbol;
}

json DocumentSymbols(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json roots = json::array();
  if (document.compiled() == nullptr) return roots;
  const std::vector<ElementFact>& elements = document.facts().elements();
  // Indices are sorted instead of the elements, which belong to the document and are const here;
  // children and indexOf use these same indices.
  std::vector<size_t> order(elements.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return elements[a].offset < elements[b].offset;
  });
  // Filled completely before any parent is looked up, so that finding an owner or the project does
  // not depend on the order of the elements.
  std::unordered_map<const void*, size_t> indexOf;
  size_t project = SIZE_MAX;
  for (size_t i : order) {
    if (elements[i].record != nullptr) indexOf[elements[i].record] = i;
    if (elements[i].kind == ElementKind::kProject) project = i;
  }
  // Each element under its parent's symbol, in document order.
  std::vector<std::vector<size_t>> children(elements.size());
  std::vector<size_t> tops;
  for (size_t i : order) {
    const ElementFact& element = elements[i];
    if (element.kind == ElementKind::kProject) {
      tops.push_back(i);
      continue;
    }
    const void* parent = ParentOf(element);
    const auto found = parent != nullptr ? indexOf.find(parent) : indexOf.end();
    // An element whose owner is null or not among the elements goes under the project. If there is
    // no project either, as in a Package document, it becomes a top of its own.
    const size_t into = found != indexOf.end() ? found->second : project;
    if (into == SIZE_MAX) {
      tops.push_back(i);
    } else {
      children[into].push_back(i);
    }
  }
  for (size_t i : tops) {
    roots.push_back(BuildSymbol(server, document, i, children));
  }
  return roots;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters lie outside A to Z and stay
// whole.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The query's characters in order, as editors' fuzzy pickers match.
bool Matches(const std::string& name, const std::string& query) {
  // Counts how much of the query has been found so far. For "trd" in "trade" it goes to 1 at t, 2
  // at r and 3 at d, which is the query's length, so the name matches. An empty query matches
  // every name. Case is the caller's concern: both strings arrive in lower case.
  size_t at = 0;
  for (char c : name) {
    if (at < query.size() && c == query[at]) ++at;
  }
  return at == query.size();
}

json WorkspaceSymbols(Server& server, const json& params) {
  // A missing query becomes "" and so lists everything; one of another type throws, and Dispatch
  // answers with invalid params.
  const std::string query = Lower(params.value("query", ""));
  json symbols = json::array();
  constexpr size_t kMaxSymbols = 10000;
  // Workspace puts the open documents first, so when the bound below cuts the list short, their
  // symbols are the first ones in it.
  for (Document* document : server.Workspace()) {
    if (document->compiled() == nullptr) continue;
    for (const ElementFact& element : document->facts().elements()) {
      if (element.kind != ElementKind::kTrade &&
          element.kind != ElementKind::kComponent &&
          element.kind != ElementKind::kPyFunction) {
        continue;
      }
      const std::string name = ElementName(element);
      if (!Matches(Lower(name), query)) continue;
      json symbol = {{"name", name},
                     {"kind", SymbolKindOf(element.kind)},
                     {"location",
                      {{"uri", document->uri()},
                       {"range", StartTagRange(server, *document, element.offset)}}},
                     {"containerName", document->module()}};
      symbols.push_back(std::move(symbol));
      if (symbols.size() >= kMaxSymbols) return symbols;
    }
  }
  return symbols;
}

void Advertise(const Server&, json& capabilities) {
  capabilities["documentSymbolProvider"] = true;
  capabilities["workspaceSymbolProvider"] = true;
}

// The null is the notification handler: a message with one of these names but no id is dropped by
// Dispatch.
constexpr Method kMethods[] = {
    {"textDocument/documentSymbol", DocumentSymbols, nullptr},
    {"workspace/symbol", WorkspaceSymbols, nullptr},
};

}  // namespace

// Takes effect through its address in kTables, where FindMethod looks for the methods and
// AdvertiseAll calls Advertise.
const MethodTable kSymbolMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
