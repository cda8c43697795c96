// The editor's documents: opened, changed, saved, closed; and their
// diagnostics, which are the messages of `zemc -w` for the text as it
// stands.
#include "lsp/element_text.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

void DidOpen(Server& server, const json& params) {
  const json& item = params.at("textDocument");
  server.Open(item.at("uri").get<std::string>(),
              item.at("text").get<std::string>(),
              item.value("version", int64_t{0}));
}

void DidChange(Server& server, const json& params) {
  const json& item = params.at("textDocument");
  Document* document = server.Find(item.at("uri").get<std::string>());
  if (document == nullptr || !document->open) return;
  for (const json& change : params.at("contentChanges")) {
    const std::string& text = change.at("text").get_ref<const std::string&>();
    if (!change.contains("range")) {
      document->SetText(text);
      continue;
    }
    const json& range = change["range"];
    document->Edit(PositionFrom(range.at("start")), PositionFrom(range.at("end")),
                   text, server.encoding);
  }
  document->version = item.value("version", document->version);
}

void DidSave(Server& server, const json& params) {
  Document* document =
      server.Find(params.at("textDocument").at("uri").get<std::string>());
  if (document == nullptr) return;
  if (params.contains("text") && params["text"].is_string()) {
    document->SetText(params["text"].get<std::string>());
  }
  // What a save changes outside the text (the module folders) shows in a
  // fresh check.
  document->Invalidate();
}

void DidClose(Server& server, const json& params) {
  server.Close(params.at("textDocument").at("uri").get<std::string>());
}

void Advertise(const Server&, json& capabilities) {
  capabilities["textDocumentSync"] = {
      {"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}};
}

constexpr Method kMethods[] = {
    {"textDocument/didOpen", nullptr, DidOpen},
    {"textDocument/didChange", nullptr, DidChange},
    {"textDocument/didSave", nullptr, DidSave},
    {"textDocument/didClose", nullptr, DidClose},
};

}  // namespace

const MethodTable kDocumentMethods = MakeMethodTable(kMethods, Advertise);

// The range a message is shown at: the start tag of its element, or the
// whole line it names, or the document's first character.
json MessageRange(const Document& document, const CompiledDocument& compiled,
                  const CompileMessage& message, PositionEncoding encoding) {
  if (message.offset != CompileMessage::kNoOffset) {
    const XmlView& view = compiled.view();
    const uint32_t entry = view.empty() ? XmlView::kNone : view.EntryAt(message.offset);
    const uint32_t end =
        entry != XmlView::kNone ? view.StartTagEnd(entry) : message.offset + 1;
    return RangeJson(document, message.offset, end, encoding);
  }
  // A message at no element is shown at the start of the text, as an
  // empty range, so that it is never taken for one at the root element.
  const uint32_t line = message.line > 0 ? message.line - 1 : 0;
  return {{"start", PositionJson({line, 0})},
          {"end", PositionJson({message.line > 0 ? line + 1 : 0, 0})}};
}

// Each PyFunction the interpreter of the script cannot compile, at its
// Data element, naming the line inside it.
void AddPythonFaults(Server& server, Document& document, json& diagnostics) {
  std::vector<const ElementFact*> functions;
  std::vector<std::string> sources;
  for (const ElementFact& element : document.facts().elements()) {
    if (element.kind != ElementKind::kPyFunction) continue;
    const auto* function = static_cast<const PyFunction*>(element.record);
    if (function->Data == nullptr) continue;
    functions.push_back(&element);
    sources.push_back(function->Data);
  }
  if (sources.empty()) return;
  PythonChecker& python = server.Python();
  const std::vector<PythonFault> faults = python.Check(sources);
  const std::string interpreter =
      python.interpreter().substr(python.interpreter().find_last_of('/') + 1);
  for (size_t i = 0; i < faults.size(); ++i) {
    if (!faults[i].found) continue;
    const auto* function = static_cast<const PyFunction*>(functions[i]->record);
    diagnostics.push_back(
        {{"range", StartTagRange(server, document, function->DataOffset)},
         {"severity", 1},
         {"source", interpreter},
         {"message", ElementName(*functions[i]) + " line " +
                         std::to_string(faults[i].line) + ": " + faults[i].text}});
  }
}

void Server::PublishDiagnostics(Document& document) {
  const CompiledDocument* compiled = document.Compiled(settings_);
  document.published = true;
  json diagnostics = json::array();
  // A document of neither kind is left alone.
  if (compiled == nullptr) return;
  {
    for (const CompileMessage& message : compiled->messages()) {
      json range = MessageRange(document, *compiled, message, encoding);
      json item = {
          {"range", range},
          {"severity",
           message.severity == CompileMessage::Severity::kError ? 1 : 2},
          {"source", "zemc"},
          {"message", message.text}};
      if (!message.code.empty()) item["code"] = message.code;
      if (!message.chain.empty()) {
        json related = json::array();
        for (const std::string& line : message.chain) {
          related.push_back({{"location", {{"uri", document.uri()}, {"range", range}}},
                             {"message", line}});
        }
        item["relatedInformation"] = std::move(related);
      }
      diagnostics.push_back(std::move(item));
    }
    AddPythonFaults(*this, document, diagnostics);
  }
  Notify("textDocument/publishDiagnostics", {{"uri", document.uri()},
                                             {"version", document.version},
                                             {"diagnostics", diagnostics}});
}

}  // namespace zemc
