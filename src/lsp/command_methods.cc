// The commands a client can run: the decoded source of an inline function,
// so that an editor can show it in a buffer of its own.
#include "base/source_encoding.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

constexpr const char* kDecodedSource = "zemls.decodedSource";

// Arguments: a TextDocumentPositionParams inside a PyFunction (or on a
// Type-5 node's Target). The answer: its name and its Python text.
json DecodedSource(Server& server, const json& arguments) {
  if (!arguments.is_array() || arguments.empty()) {
    throw RequestError{kInvalidParams,
                       std::string(kDecodedSource) +
                           " takes {textDocument, position}"};
  }
  const Place place = PlaceOf(server, arguments[0]);
  const ElementFact* element = place.element;
  if (place.isValue && place.target.kind == Target::Kind::kElement) {
    element = place.target.document->facts().At(place.target.offset);
  }
  if (element == nullptr || element->kind != ElementKind::kPyFunction) {
    throw RequestError{kRequestFailed, "no PyFunction at that place"};
  }
  const auto* function = static_cast<const PyFunction*>(element->record);
  return {{"name", Utf8FromGbk(function->Name)},
          {"source", Utf8FromGbk(function->Data)}};
}

json ExecuteCommand(Server& server, const json& params) {
  const std::string command = params.at("command").get<std::string>();
  if (command == kDecodedSource) {
    return DecodedSource(server, params.value("arguments", json::array()));
  }
  throw RequestError{kInvalidParams, "no command " + command};
}

void Advertise(const Server&, json& capabilities) {
  capabilities["executeCommandProvider"] = {
      {"commands", json::array({kDecodedSource})}};
}

constexpr Method kMethods[] = {
    {"workspace/executeCommand", ExecuteCommand, nullptr},
};

}  // namespace

const MethodTable kCommandMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
