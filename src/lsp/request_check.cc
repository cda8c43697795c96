#include "lsp/request_check.h"

#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "lsp/document.h"
#include "lsp/server.h"
#include "lsp/uri.h"

namespace zemc {
namespace {

using nlohmann::json;

struct Checker {
  Server server;
  json answer;
  int64_t nextId = 1;
  size_t requests = 0;
  size_t failures = 0;
  FILE* out;

  explicit Checker(FILE* output)
      : server([this](const std::string& content) {
          json message = json::parse(content);
          if (message.contains("id")) answer = std::move(message);
        }),
        out(output) {}

  // A file's bytes that are no UTF-8 reach the server as an editor would
  // show them: replaced.
  static std::string Text(const json& message) {
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
  }

  void Notify(const char* method, json params) {
    server.Handle(Text({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}));
  }

  void Request(const char* method, json params, const std::string& where) {
    answer = nullptr;
    ++requests;
    server.Handle(
        Text({{"jsonrpc", "2.0"}, {"id", nextId++}, {"method", method}, {"params", params}}));
    // A place that names nothing is answered with an error on purpose for
    // a command only; any other error is a failure.
    if (answer.is_null() ||
        (answer.contains("error") &&
         answer["error"].value("code", 0) != kRequestFailed)) {
      ++failures;
      std::fprintf(out, "%s: %s failed: %s\n", where.c_str(), method,
                   answer.is_null() ? "no answer"
                                    : answer["error"].dump().c_str());
    }
  }
};

}  // namespace

int CheckRequests(const char* path, FILE* out) {
  char resolved[PATH_MAX];
  if (realpath(path, resolved) == nullptr) {
    std::fprintf(out, "zemls: %s: cannot be read\n", path);
    return 2;
  }
  std::string text;
  if (!ReadDocumentFile(resolved, &text)) {
    std::fprintf(out, "zemls: %s: cannot be read\n", path);
    return 2;
  }
  const std::string file = resolved;
  const std::string folder = file.substr(0, file.find_last_of('/'));
  const std::string uri = UriFromPath(file);
  Checker checker(out);
  checker.Request("initialize",
                  {{"processId", nullptr},
                   {"rootUri", UriFromPath(folder)},
                   {"capabilities", json::object()}},
                  path);
  checker.Notify("initialized", json::object());
  checker.Notify("textDocument/didOpen",
                 {{"textDocument",
                   {{"uri", uri}, {"languageId", "xml"}, {"version", 1}, {"text", text}}}});
  checker.server.Idle();
  const json document = {{"uri", uri}};
  const PositionMap positions(text);
  const uint32_t lines = positions.lineCount();
  checker.Request("textDocument/documentSymbol", {{"textDocument", document}}, path);
  checker.Request("textDocument/foldingRange", {{"textDocument", document}}, path);
  checker.Request("textDocument/codeLens", {{"textDocument", document}}, path);
  checker.Request("textDocument/inlayHint",
                  {{"textDocument", document},
                   {"range", {{"start", PositionJson({0, 0})},
                              {"end", PositionJson({lines, 0})}}}},
                  path);
  checker.Request("workspace/symbol", {{"query", ""}}, path);
  // Every element's start tag and the first character of its text: the
  // places a user's cursor reaches features from. Lines are walked in the
  // editor's own terms, so a place between characters is never asked.
  Document* opened = checker.server.Find(uri);
  std::vector<uint32_t> places;
  if (opened != nullptr && opened->compiled() != nullptr) {
    const XmlView& view = opened->compiled()->view();
    for (uint32_t entry = 0; entry < view.size(); ++entry) {
      places.push_back(view.Open(entry));
      places.push_back(view.StartTagEnd(entry));
    }
  }
  const char* methods[] = {"textDocument/definition", "textDocument/references",
                           "textDocument/hover", "textDocument/documentHighlight",
                           "textDocument/prepareCallHierarchy"};
  for (uint32_t offset : places) {
    const LspPosition at = positions.PositionOf(offset, PositionEncoding::kUtf16);
    const json params = {{"textDocument", document},
                         {"position", PositionJson(at)},
                         {"context", {{"includeDeclaration", true}}}};
    const std::string where = std::string(path) + ":" + std::to_string(at.line + 1) +
                              ":" + std::to_string(at.character + 1);
    for (const char* method : methods) checker.Request(method, params, where);
    // The calls of what a place names, from the item it prepared.
    if (checker.answer.contains("result") && checker.answer["result"].is_array() &&
        !checker.answer["result"].empty()) {
      checker.Request("callHierarchy/incomingCalls",
                      {{"item", checker.answer["result"][0]}}, where);
    }
    checker.Request("workspace/executeCommand",
                    {{"command", "zemls.decodedSource"},
                     {"arguments", json::array({params})}},
                    where);
    // The edits: what a rename would rename, renamed to its own name (an
    // edit that changes nothing), and the code actions at the place.
    checker.Request("textDocument/prepareRename", params, where);
    const json prepared = checker.answer.value("result", json());
    if (prepared.is_object() && prepared.contains("placeholder")) {
      json rename = params;
      rename["newName"] = prepared["placeholder"];
      checker.Request("textDocument/rename", rename, where);
    }
    checker.Request("textDocument/codeAction",
                    {{"textDocument", document},
                     {"range", {{"start", PositionJson(at)}, {"end", PositionJson(at)}}},
                     {"context", {{"diagnostics", json::array()}}}},
                    where);
  }
  checker.Request("shutdown", nullptr, path);
  std::fprintf(out, "%s: %zu requests at %zu places, %zu failed\n", path,
               checker.requests, places.size(), checker.failures);
  return checker.failures == 0 ? 0 : 1;
}

}  // namespace zemc
