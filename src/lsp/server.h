// The language server: one message in, its answer and notifications out,
// with the documents, the settings and the negotiated position encoding
// kept between messages. Requests are answered in order, one at a time;
// the diagnostics of documents changed since are sent once no message is
// waiting, so a burst of edits is checked once, at its last version.
#ifndef ZEMC_LSP_SERVER_H_
#define ZEMC_LSP_SERVER_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/document.h"
#include "lsp/method_table.h"
#include "lsp/position_map.h"
#include "lsp/python_check.h"
#include "lsp/settings.h"

namespace zemc {

class Server {
 public:
  using Sink = std::function<void(const std::string& content)>;
  explicit Server(Sink sink);

  // One message's content, as the reader framed it.
  void Handle(const std::string& content);
  // Nothing is waiting: sends the diagnostics still due.
  void Idle();
  // A message that could not be framed; `why` goes to the log.
  void Malformed(const std::string& why);

  bool exited() const { return exited_; }
  // 0 after shutdown then exit, 1 after an exit without shutdown.
  int exitStatus() const { return shutdown_ ? 0 : 1; }

  // For the features.
  void Notify(const std::string& method, nlohmann::json params);
  // A request to the client whose answer the server does not wait for
  // (workspace/applyEdit).
  void Request(const std::string& method, nlohmann::json params);
  void Log(const std::string& text, int type = 3);
  PositionEncoding encoding = PositionEncoding::kUtf16;
  const Settings& settings() const { return settings_; }
  const std::string& root() const { return root_; }
  // The workspace's settings file, and its reading again after an edit.
  std::string SettingsFile() const { return root_ + "/zemls.json"; }
  void SettingsFileChanged();

  // The document an editor request names, compiled; throws RequestError
  // when the server does not have it.
  Document& DocumentOf(const nlohmann::json& params);
  Document* Find(const std::string& uri);
  // Every document of the workspace (open ones with the editor's text),
  // each compiled, the open ones first.
  std::vector<Document*> Workspace();
  // The workspace's document at a path (open or read from disk), or null.
  Document* DocumentAtPath(const std::string& path);
  // Folders that the settings name relative to the workspace, absolute.
  std::vector<std::string> Folders(const std::vector<std::string>& names) const;

  // The lifecycle's and the documents' own.
  void Initialize(const nlohmann::json& params);
  void Shutdown() { shutdown_ = true; }
  void Exit() { exited_ = true; }
  void Open(const std::string& uri, std::string text, int64_t version);
  void Close(const std::string& uri);
  void Configure(const nlohmann::json& settings);
  void PublishDiagnostics(Document& document);
  bool initialized() const { return initialized_; }
  // The interpreter that compiles inline Python for the settings' flavour.
  PythonChecker& Python();

 private:
  void Dispatch(const nlohmann::json& message);
  void Answer(const nlohmann::json& id, nlohmann::json result);
  void AnswerError(const nlohmann::json& id, int code,
                   const std::string& text);
  void Send(const nlohmann::json& message);
  void ApplyAllSettings();
  void ReadSettingsFile();
  void ScanWorkspace();

  Sink sink_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  std::string root_;
  nlohmann::json fileSettings_;
  nlohmann::json initSettings_;
  nlohmann::json clientSettings_;
  Settings settings_;
  std::string refusedWarnings_;  // the -w word last named to the user
  std::map<std::string, std::unique_ptr<Document>> open_;   // by URI
  std::map<std::string, std::unique_ptr<Document>> disk_;   // by path
  bool scanned_ = false;
  std::unique_ptr<PythonChecker> python2_;
  std::unique_ptr<PythonChecker> python3_;
  int64_t requests_ = 0;  // requests sent to the client
};

// The answer's range of an element: its start tag, in the client's units.
nlohmann::json RangeJson(const Document& document, uint32_t from, uint32_t to,
                         PositionEncoding encoding);
nlohmann::json PositionJson(LspPosition position);
// Every feature's capabilities, for initialize's answer.
void AdvertiseAll(const Server& server, nlohmann::json& capabilities);
LspPosition PositionFrom(const nlohmann::json& position);

}  // namespace zemc

#endif  // ZEMC_LSP_SERVER_H_
