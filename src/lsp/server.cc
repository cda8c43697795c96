/*
 * Turns JSON-RPC messages into handler calls and answers, and keeps the documents, settings and
 * lifecycle flags that the handlers share from one message to the next. Handle parses the text,
 * Dispatch finds the method in the feature tables and runs its handler, and the messages built
 * here leave through Send. The initialize request must come before other requests, because it sets
 * the root on which the settings file, the scan and relative folders depend. Open documents are
 * kept by URI and files read from disk by path, and lookups try the open ones first, so the
 * editor's text wins over the saved file.
 */
#include "lsp/server.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "diag/messages.h"
#include "diag/warning_policy.h"
#include "lsp/json_limits.h"
#include "lsp/uri.h"
#include "read/root_element.h"

namespace zemc {
namespace {

using nlohmann::json;

// Every feature's methods; a new feature adds its table here.
const MethodTable* const kTables[] = {
    &kLifecycleMethods, &kDocumentMethods, &kNavigationMethods,
    &kHoverMethods,     &kSymbolMethods,   &kFoldingMethods,
    &kHintMethods,      &kCommandMethods,  &kRenameMethods,
    &kCodeActionMethods,
};

// Searches in the order of kTables, so the first table wins if two list the same name. The pointer
// leads into the table itself; it is null for an unknown name, which Dispatch has to test.
const Method* FindMethod(const std::string& name) {
  for (const MethodTable* table : kTables) {
    for (size_t i = 0; i < table->count; ++i) {
      if (name == table->methods[i].name) return &table->methods[i];
    }
  }
  return nullptr;
}

// Bounds of the workspace walk: a root that is a whole home folder must
// not keep the server reading for minutes.
constexpr size_t kMaxWorkspaceFiles = 20000;
// The folder a walk starts from has depth 0, so folders down to depth 12 are read and the walk
// turns back at 13.
constexpr int kMaxDepth = 12;

// Case-sensitive, and something must stand before the extension: "a.xml" passes, "A.XML" and
// ".xml" do not.
bool IsXml(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

// Appends to a list that ScanWorkspace shares between its folders, so the size bound counts the
// whole scan. Both bounds are tested on entry, so no further folder is opened once the list is
// full. A folder that cannot be opened is passed over without a message.
void ListXml(const std::string& folder, int depth,
             std::vector<std::string>* files) {
  if (depth > kMaxDepth || files->size() >= kMaxWorkspaceFiles) return;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    // Copied, because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    // Hidden folders (.git) and build trees hold no documents of the
    // user's.
    if (name.empty() || name[0] == '.') continue;
    names.push_back(name);
  }
  // The handle is closed before the recursion starts, so open handles do not pile up with the
  // depth.
  closedir(dir);
  // The file system's own order is arbitrary; sorting makes it repeatable which files are listed
  // before the bound is reached.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat info;
    // lstat does not follow symbolic links: a link is neither a folder nor a regular file here, so
    // a link to a parent folder cannot send the walk round in circles.
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // Only the first six characters are compared, so "build-debug" is skipped while "builder" is
      // walked.
      if (name == "build" || name.compare(0, 6, "build-") == 0 ||
          name == "node_modules") {
        continue;
      }
      ListXml(path, depth + 1, files);
    } else if (S_ISREG(info.st_mode) && IsXml(name)) {
      files->push_back(path);
      if (files->size() >= kMaxWorkspaceFiles) return;
    }
  }
}

std::string CodeRange(uint32_t from, uint32_t below) {
  return "W" + std::to_string(diag::FirstWarningCode(from, below)) + " to W" +
         std::to_string(diag::LastWarningCode(from, below));
}

}  // namespace

void AdvertiseAll(const Server& server, json& capabilities) {
  for (const MethodTable* table : kTables) {
    if (table->advertise != nullptr) table->advertise(server, capabilities);
  }
}

// The JSON library turns a braced list of pairs that each start with a string into an object, not
// an array; the messages below are built the same way.
json PositionJson(LspPosition position) {
  return {{"line", position.line}, {"character", position.character}};
}

// The numbers are read as signed 64-bit values, so that -1 is seen and refused instead of wrapping
// to a huge line. A missing member makes at() throw a json exception, which Dispatch answers as
// invalid params.
LspPosition PositionFrom(const json& position) {
  LspPosition at;
  const int64_t line = position.at("line").get<int64_t>();
  const int64_t character = position.at("character").get<int64_t>();
  if (line < 0 || character < 0) {
    throw RequestError{kInvalidParams, "a position must not be negative"};
  }
  // Clamped, not cut: 5000000000 becomes 4294967295, where the bare cast would give 705032704, a
  // different but plausible line.
  at.line = static_cast<uint32_t>(std::min<int64_t>(line, UINT32_MAX));
  at.character = static_cast<uint32_t>(std::min<int64_t>(character, UINT32_MAX));
  return at;
}

json RangeJson(const Document& document, uint32_t from, uint32_t to,
               PositionEncoding encoding) {
  return {{"start", PositionJson(document.positions().PositionOf(from, encoding))},
          {"end", PositionJson(document.positions().PositionOf(to, encoding))}};
}

Server::Server(Sink sink) : sink_(std::move(sink)) {}

void Server::Send(const json& message) {
  // Texts from documents on disk may hold bytes that are no UTF-8: they are
  // replaced, never a reason to fail.
  sink_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The counter is raised before use, so the first id is "zemls-1". Dispatch drops whatever answers
// it, so a caller cannot learn the outcome.
void Server::Request(const std::string& method, json params) {
  Send({{"jsonrpc", "2.0"},
        {"id", "zemls-" + std::to_string(++requests_)},
        {"method", method},
        {"params", std::move(params)}});
}

void Server::Answer(const json& id, json result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::AnswerError(const json& id, int code, const std::string& text) {
  Send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", {{"code", code}, {"message", text}}}});
}

void Server::Notify(const std::string& method, json params) {
  Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Server::Log(const std::string& text, int type) {
  Notify("window/logMessage", {{"type", type}, {"message", text}});
}

void Server::Malformed(const std::string& why) {
  Log("zemls: skipped " + why, 1);
}

void Server::Handle(const std::string& content) {
  // The depth is measured on the raw text, before a json value is built from it. No id is known
  // yet, so this error and the parse error below go out with a null id.
  if (NestsTooDeep(content)) {
    AnswerError(nullptr, kInvalidRequest,
                "a message nested deeper than " + std::to_string(kMaxNesting) +
                    " levels");
    return;
  }
  json message;
  try {
    message = json::parse(content);
  } catch (const json::exception& e) {
    AnswerError(nullptr, kParseError, std::string("not JSON: ") + e.what());
    return;
  }
  try {
    Dispatch(message);
  } catch (const std::exception& e) {
    // Dispatch answers every request itself; this is a failure in writing
    // the answer, which the client never sees.
    Log(std::string("zemls: ") + e.what(), 1);
  }
}

// The order of the checks decides which error a client sees: first the message's shape, then the
// lifecycle, and the unknown method last. An unknown request before initialize is therefore told
// that the server is not initialized.
void Server::Dispatch(const json& message) {
  if (!message.is_object()) {
    AnswerError(nullptr, kInvalidRequest, "a message must be an object");
    return;
  }
  const auto idAt = message.find("id");
  const bool hasId = idAt != message.end();
  const json id = hasId ? *idAt : json();
  // An explicit null id is refused here too, because the member exists; a message is a
  // notification only when it has no id member at all.
  if (hasId && !id.is_number_integer() && !id.is_string()) {
    AnswerError(nullptr, kInvalidRequest, "an id must be a number or a string");
    return;
  }
  const auto methodAt = message.find("method");
  if (methodAt == message.end()) {
    // An answer to a request of ours; the server sends none it waits for.
    if (hasId && (message.contains("result") || message.contains("error"))) {
      return;
    }
    AnswerError(id, kInvalidRequest, "a message without a method");
    return;
  }
  if (!methodAt->is_string()) {
    if (hasId) AnswerError(id, kInvalidRequest, "a method must be a string");
    return;
  }
  const std::string name = methodAt->get<std::string>();
  const auto paramsAt = message.find("params");
  // Missing params become an empty object, so that handlers can look up keys in it; an explicit
  // null is passed on as null.
  const json params = paramsAt != message.end() ? *paramsAt : json::object();
  const Method* method = FindMethod(name);
  if (!hasId) {
    // A notification the server does not know, or one before initialize
    // or after shutdown (but exit), is dropped, as the protocol says.
    if (method == nullptr || method->notification == nullptr) return;
    // Both states let exit through, since a client may end the server without ever having
    // initialized it.
    if ((!initialized_ || shutdown_) && name != "exit") return;
    try {
      // There is no id to answer, so a failure in the handler goes to the log alone.
      method->notification(*this, params);
    } catch (const RequestError& e) {
      Log("zemls: " + name + ": " + e.message, 2);
    } catch (const std::exception& e) {
      Log("zemls: " + name + ": " + e.what(), 2);
    }
    return;
  }
  if (!initialized_ && name != "initialize") {
    AnswerError(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (shutdown_) {
    AnswerError(id, kInvalidRequest, "the server is shutting down");
    return;
  }
  if (method == nullptr || method->request == nullptr) {
    AnswerError(id, kMethodNotFound, "no method " + name);
    return;
  }
  // json::exception and bad_alloc both derive from std::exception, so the general clause has to
  // stay last; placed earlier, it would report wrong params as an internal error.
  try {
    Answer(id, method->request(*this, params));
  } catch (const RequestError& e) {
    AnswerError(id, e.code, e.message);
  } catch (const json::exception& e) {
    AnswerError(id, kInvalidParams, std::string("invalid params: ") + e.what());
  } catch (const std::bad_alloc&) {
    AnswerError(id, kInternalError, "out of memory");
  } catch (const std::exception& e) {
    AnswerError(id, kInternalError, e.what());
  }
}

// The root comes from rootUri, else from the first workspace folder, and from rootPath if neither
// gives a path. Trailing slashes go, so "/w/" becomes "/w", but a lone "/" is kept.
void Server::Initialize(const json& params) {
  if (initialized_) {
    throw RequestError{kInvalidRequest, "the server is already initialized"};
  }
  std::string rootUri;
  if (params.contains("rootUri") && params["rootUri"].is_string()) {
    rootUri = params["rootUri"].get<std::string>();
  } else if (params.contains("workspaceFolders") &&
             params["workspaceFolders"].is_array() &&
             !params["workspaceFolders"].empty()) {
    rootUri = params["workspaceFolders"][0].value("uri", "");
  }
  root_ = PathFromUri(rootUri);
  if (root_.empty() && params.contains("rootPath") &&
      params["rootPath"].is_string()) {
    root_ = params["rootPath"].get<std::string>();
  }
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  initSettings_ = params.value("initializationOptions", json());
  // Needs the final root_, from which the file's path is built, and must precede ApplyAllSettings,
  // which merges what was read.
  ReadSettingsFile();
  initialized_ = true;
  ApplyAllSettings();
}

void Server::SettingsFileChanged() {
  ReadSettingsFile();
  ApplyAllSettings();
}

void Server::ReadSettingsFile() {
  // Cleared first, so a file that has been deleted or no longer parses counts as giving no
  // settings, and its earlier values do not linger.
  fileSettings_ = json();
  if (!root_.empty()) {
    const std::string file = SettingsFile();
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::string bytes((std::istreambuf_iterator<char>(in)),
                        std::istreambuf_iterator<char>());
      try {
        if (NestsTooDeep(bytes)) {
          // Caught a few lines below, so that too deep a file is reported to the user just as a
          // syntax error is, and initialization goes on.
          throw RequestError{kInvalidParams, "nested deeper than " +
                                                 std::to_string(kMaxNesting) +
                                                 " levels"};
        }
        fileSettings_ = json::parse(bytes);
      } catch (const json::exception& e) {
        Notify("window/showMessage",
               {{"type", 2}, {"message", file + ": " + e.what()}});
      } catch (const RequestError& e) {
        Notify("window/showMessage",
               {{"type", 2}, {"message", file + ": " + e.message}});
      }
    }
  }
}

// The new value replaces the client's earlier one whole, so a key it no longer gives falls back to
// the weaker layers. {"zemls": {"python3": true}} and {"python3": true} have the same effect.
void Server::Configure(const json& settings) {
  // Clients send the section of their own settings, or all of them.
  if (settings.is_object() && settings.contains("zemls")) {
    clientSettings_ = settings["zemls"];
  } else {
    clientSettings_ = settings;
  }
  ApplyAllSettings();
  for (auto& entry : open_) entry.second->Invalidate();
  for (auto& entry : disk_) entry.second->Invalidate();
}

void Server::ApplyAllSettings() {
  // Starts from the defaults each time, so a key removed from a layer loses its effect. The layers
  // run from weakest to strongest: python3 true in the file and false from the client ends as
  // false.
  Settings settings;
  std::string problems;
  for (const json* layer : {&fileSettings_, &initSettings_, &clientSettings_}) {
    ApplySettings(*layer, &settings, &problems);
    if (!problems.empty()) {
      Notify("window/showMessage",
             {{"type", 2}, {"message", "zemls: " + problems}});
    }
  }
  settings_ = settings;
  // A -w word zemc refuses is named as zemc names it, once; the documents
  // are still checked with every warning on.
  WarningPolicy policy;
  std::string_view refused;
  if (policy.Apply(settings.warnings, &refused)) {
    // Forgetting the word lets it be reported again if it returns after an accepted setting.
    refusedWarnings_.clear();
    return;
  }
  const std::string word(refused);
  if (word == refusedWarnings_) return;
  refusedWarnings_ = word;
  std::string codes = CodeRange(0, diag::kFirstMigrationCode);
  if (settings.python3) {
    codes += " and " + CodeRange(diag::kFirstMigrationCode, UINT32_MAX);
  }
  const diag::MessageSpec& spec = diag::SpecOf(Msg::kWarningWordRefused);
  Notify("window/showMessage",
         {{"type", 1},
          {"message", "ERROR: CODE=" +
                          std::to_string(diag::CodeOf(Msg::kWarningWordRefused,
                                                      CompilerKind::kProject)) +
                          " DESP=" +
                          diag::FormatTextOf(&spec, codes.c_str(), word.c_str())}});
}

// With the root "/w", "lib" becomes "/w/lib" and "/opt/p" stays as it is. Without a root, relative
// names are dropped, so the result can be shorter than the input.
std::vector<std::string> Server::Folders(
    const std::vector<std::string>& names) const {
  std::vector<std::string> folders;
  for (const std::string& name : names) {
    if (!name.empty() && name[0] == '/') {
      folders.push_back(name);
    } else if (!root_.empty()) {
      folders.push_back(root_ + "/" + name);
    }
  }
  return folders;
}

void Server::Open(const std::string& uri, std::string text, int64_t version) {
  auto& slot = open_[uri];
  // Opening a URI again destroys its earlier Document, so pointers to that one must not be kept
  // across messages.
  slot = std::make_unique<Document>(uri, PathFromUri(uri), std::move(text));
  slot->version = version;
  slot->open = true;
}

void Server::Close(const std::string& uri) {
  const auto found = open_.find(uri);
  if (found == open_.end()) return;
  // The editor's view of it is gone: its diagnostics go too.
  if (found->second->published) {
    Notify("textDocument/publishDiagnostics",
           {{"uri", uri}, {"diagnostics", json::array()}});
  }
  open_.erase(found);
}

// A URI that is no key of open_ is turned into a path, which still finds a document opened under
// another spelling of its URI, or a file on disk.
Document* Server::Find(const std::string& uri) {
  const auto found = open_.find(uri);
  if (found != open_.end()) return found->second.get();
  const std::string path = PathFromUri(uri);
  return path.empty() ? nullptr : DocumentAtPath(path);
}

Document& Server::DocumentOf(const json& params) {
  const std::string uri =
      params.at("textDocument").at("uri").get<std::string>();
  Document* document = Find(uri);
  if (document == nullptr) {
    throw RequestError{kInvalidParams, "no open document " + uri};
  }
  document->Compiled(settings_);
  return *document;
}

void Server::ScanWorkspace() {
  std::vector<std::string> files;
  std::vector<std::string> folders = Folders(settings_.packages);
  // A package folder inside the root lists its files a second time; a document just taken has the
  // same path and time and is passed over below.
  if (!root_.empty()) folders.insert(folders.begin(), root_);
  for (const std::string& folder : folders) ListXml(folder, 0, &files);
  for (const std::string& path : files) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) continue;
    auto& slot = disk_[path];
    if (slot != nullptr && slot->modified == info.st_mtime) continue;
    std::string text;
    if (!ReadDocumentFile(path, &text)) continue;
    // Only documents of the two kinds join the workspace.
    const std::string rootName = RootElementName(text);
    if (rootName != "Project" && rootName != "Package") {
      // This destroys the entry that slot refers to, so slot must not be used afterwards. It also
      // drops a file whose root element used to be one of the two.
      disk_.erase(path);
      continue;
    }
    // Frees the earlier Document of a changed file, so a pointer from a previous lookup may not
    // outlive a new scan.
    slot = std::make_unique<Document>(UriFromPath(path), path, std::move(text));
    slot->modified = info.st_mtime;
  }
  // Keeps DocumentAtPath from scanning again; Workspace scans on each call regardless.
  scanned_ = true;
}

Document* Server::DocumentAtPath(const std::string& path) {
  // open_ is keyed by URI, so a path has to be searched for entry by entry.
  for (auto& entry : open_) {
    if (entry.second->path() == path) return entry.second.get();
  }
  if (!scanned_) ScanWorkspace();
  const auto found = disk_.find(path);
  if (found != disk_.end()) return found->second.get();
  // A file outside the workspace that a setting or a request names.
  std::string text;
  if (!ReadDocumentFile(path, &text)) return nullptr;
  // Kept in disk_, so the next lookup need not read the file again, and Workspace lists it from
  // then on.
  auto& slot = disk_[path];
  slot = std::make_unique<Document>(UriFromPath(path), path, std::move(text));
  return slot.get();
}

std::vector<Document*> Server::Workspace() {
  ScanWorkspace();
  std::vector<Document*> documents;
  for (auto& entry : open_) {
    documents.push_back(entry.second.get());
  }
  // An open path hides its copy from disk, so that one file does not appear with two texts.
  std::set<std::string> openPaths;
  for (auto& entry : open_) openPaths.insert(entry.second->path());
  for (auto& entry : disk_) {
    if (openPaths.count(entry.first) == 0) documents.push_back(entry.second.get());
  }
  for (Document* document : documents) document->Compiled(settings_);
  return documents;
}

PythonChecker& Server::Python() {
  // A reference to the slot itself, so the checker made on first use stays there and is found
  // again when python3 is switched back.
  std::unique_ptr<PythonChecker>& checker =
      settings_.python3 ? python3_ : python2_;
  if (checker == nullptr) checker = std::make_unique<PythonChecker>(settings_.python3);
  return *checker;
}

void Server::Idle() {
  // Only open documents are visited; files read from disk get no diagnostics from here.
  for (auto& entry : open_) {
    Document& document = *entry.second;
    if (!document.published) PublishDiagnostics(document);
  }
}

}  // namespace zemc
