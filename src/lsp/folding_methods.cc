// Folding ranges for segments, trades, steps, nodes and Data.
#include "lsp/method_table.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

// Matches the tag name exactly, case included; an element with another name gets no fold of its
// own, though its children are still looked at.
bool Folds(std::string_view name) {
  return name == "Segment" || name == "Trade" || name == "Step" ||
         name == "Node" || name == "Data" || name == "PyFunction" ||
         name == "Component";
}

// Walks the flat list of XML entries, so nesting needs no recursion. A document with no compiled
// form or an empty view answers with an empty array.
json FoldingRanges(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json ranges = json::array();
  const CompiledDocument* compiled = document.compiled();
  if (compiled == nullptr || compiled->view().empty()) return ranges;
  const XmlView& view = compiled->view();
  for (uint32_t entry = 0; entry < view.size(); ++entry) {
    if (!Folds(view.Name(entry))) continue;
    const PositionMap& map = document.positions();
    const uint32_t start = map.PositionOf(view.Open(entry), server.encoding).line;
    const uint32_t end = map.PositionOf(view.End(entry), server.encoding).line;
    if (end > start) ranges.push_back({{"startLine", start}, {"endLine", end}});
  }
  return ranges;
}

void Advertise(const Server&, json& capabilities) {
  capabilities["foldingRangeProvider"] = true;
}

constexpr Method kMethods[] = {
    {"textDocument/foldingRange", FoldingRanges, nullptr},
};

}  // namespace

const MethodTable kFoldingMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
