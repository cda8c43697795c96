// The commands a client can run: the decoded source of an inline function,
// so that an editor can show it in a buffer of its own, and the source
// written back from that buffer; a warning suppressed in the workspace's
// settings file; the nodes of a step or the steps of a trade renumbered;
// the inline functions extracted into a folder and applied back.
#include "base/source_encoding.h"
#include "edit/inline_files.h"
#include "edit/inline_source.h"
#include "edit/settings_file.h"
#include "lsp/edit_bridge.h"
#include "model/identity.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

constexpr const char* kDecodedSource = "zemls.decodedSource";
constexpr const char* kSetSource = "zemls.setSource";
constexpr const char* kSuppress = "zemls.suppress";
constexpr const char* kRenumber = "zemls.renumber";
constexpr const char* kExtractSources = "zemls.extractSources";
constexpr const char* kApplySources = "zemls.applySources";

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

// The checked edit of the targets, sent to the client as
// workspace/applyEdit (when it changes anything) and answered as well.
json SendEdit(Server& server, std::vector<EditTarget>& targets,
              const std::string& label) {
  json edit = CheckedWorkspaceEdit(server, targets, label);
  if (!edit["changes"].empty()) {
    server.Request("workspace/applyEdit", {{"label", label}, {"edit", edit}});
  }
  return edit;
}

// Arguments: a TextDocumentPositionParams inside a PyFunction (or on a
// Type-5 node's Target) and the function's new Python text. The edit of
// its Data is checked, sent to the client (workspace/applyEdit) and
// answered.
json SetSource(Server& server, const json& arguments) {
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[1].is_string()) {
    throw RequestError{kInvalidParams,
                       std::string(kSetSource) + " takes {textDocument, position}, source"};
  }
  Document& document = server.DocumentOf(arguments[0]);
  std::vector<EditTarget> targets;
  targets.push_back(EditTargetOf(document));
  EditedDocument& edited = *targets.front().edited;
  const uint32_t at = TextOffsetAt(server, document, arguments[0].at("position"));
  RenameSubject subject;
  const bool named = SubjectAt(edited, at, &subject) &&
                     subject.what.kind == ElementRef::Kind::kPyFunction;
  const PyFunctionPlace* function = nullptr;
  for (const PyFunctionPlace& f : edited.places.functions) {
    const ByteRange whole = edited.document.Whole(f.element);
    if (named ? f.name.text == subject.what.owner
              : at >= whole.begin && at <= whole.end) {
      function = &f;
      break;
    }
  }
  if (function == nullptr) throw RequestError{kRequestFailed, "no PyFunction at that place"};
  std::string gbk;
  uint32_t line = 0;
  std::string why;
  if (!Utf8SourceAsGbk(arguments[1].get<std::string>(), &gbk, &line)) {
    throw RequestError{kRequestFailed,
                       PyFunctionLabel(*function) + ": line " + std::to_string(line) +
                           ": a character GBK cannot hold (the script is GBK)"};
  }
  if (!SetInlineSource(&edited, *function, gbk, &why)) {
    throw RequestError{kRequestFailed, why};
  }
  return SendEdit(server, targets, "Set the Python of " + PyFunctionLabel(*function));
}

// Arguments: a warning code. Adds no-<code> to zemls.json at the
// workspace's root and reads the settings again.
json Suppress(Server& server, const json& arguments) {
  if (!arguments.is_array() || arguments.size() != 1 || !arguments[0].is_string()) {
    throw RequestError{kInvalidParams, std::string(kSuppress) + " takes a warning code"};
  }
  if (server.root().empty()) {
    throw RequestError{kRequestFailed, "no workspace folder for zemls.json"};
  }
  std::string why;
  if (SuppressWarning(server.SettingsFile(), arguments[0].get<std::string>(), &why) !=
      SuppressStatus::kDone) {
    throw RequestError{kRequestFailed, why};
  }
  server.SettingsFileChanged();
  return nullptr;
}

// Arguments: {uri} and the label of a trade, step or component, as
// zemdoc renumber takes them. The checked edit is sent to the client
// (workspace/applyEdit) and answered.
json Renumber(Server& server, const json& arguments) {
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[1].is_string()) {
    throw RequestError{kInvalidParams, std::string(kRenumber) + " takes {uri}, a label"};
  }
  Document& document = server.DocumentOf({{"textDocument", arguments[0]}});
  ElementRef what;
  std::string why;
  if (!ParseElementRef(arguments[1].get<std::string>(), &what, &why)) {
    throw RequestError{kInvalidParams, why};
  }
  std::vector<EditTarget> targets;
  targets.push_back(EditTargetOf(document));
  if (!RenumberElement(targets.front().edited.get(), what, &why)) {
    throw RequestError{kRequestFailed, why};
  }
  return SendEdit(server, targets, "Renumber " + what.label);
}

// Arguments: {uri} and a folder (relative to the workspace's root, or
// absolute). Extracting writes the document's inline functions there, each
// as <Name>.py, as zemdoc python --extract does, and answers the folder;
// applying reads back the files there into a checked edit, sent to the
// client and answered.
json InlineFiles(Server& server, const json& arguments, bool apply) {
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[1].is_string() ||
      arguments[1].get_ref<const std::string&>().empty()) {
    throw RequestError{kInvalidParams, "takes {uri}, a folder"};
  }
  std::string folder = arguments[1].get<std::string>();
  if (folder[0] != '/') {
    if (server.root().empty()) {
      throw RequestError{kRequestFailed, "no workspace folder for " + folder};
    }
    folder = server.root() + "/" + folder;
  }
  Document& document = server.DocumentOf({{"textDocument", arguments[0]}});
  std::vector<EditTarget> targets;
  targets.push_back(EditTargetOf(document));
  std::string why;
  if (!apply) {
    if (ExtractInlineSources(*targets.front().edited, folder, &why) !=
        InlineFilesStatus::kDone) {
      throw RequestError{kRequestFailed, why};
    }
    return {{"folder", folder}};
  }
  if (ApplyInlineSources(targets.front().edited.get(), folder, &why) !=
      InlineFilesStatus::kDone) {
    throw RequestError{kRequestFailed, why};
  }
  return SendEdit(server, targets, "Apply the Python of " + folder);
}

json ExecuteCommand(Server& server, const json& params) {
  const std::string command = params.at("command").get<std::string>();
  const json arguments = params.value("arguments", json::array());
  if (command == kDecodedSource) return DecodedSource(server, arguments);
  if (command == kSetSource) return SetSource(server, arguments);
  if (command == kSuppress) return Suppress(server, arguments);
  if (command == kRenumber) return Renumber(server, arguments);
  if (command == kExtractSources || command == kApplySources) {
    return InlineFiles(server, arguments, command == kApplySources);
  }
  throw RequestError{kInvalidParams, "no command " + command};
}

void Advertise(const Server&, json& capabilities) {
  capabilities["executeCommandProvider"] = {
      {"commands", json::array({kDecodedSource, kSetSource, kSuppress, kRenumber,
                                kExtractSources, kApplySources})}};
}

constexpr Method kMethods[] = {
    {"workspace/executeCommand", ExecuteCommand, nullptr},
};

}  // namespace

const MethodTable kCommandMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
