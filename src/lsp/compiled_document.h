// One version of an open document, compiled as `zemc -w` would compile the
// file the editor would save: the session that keeps its model and text,
// the view of its elements, and every message of the compile as data.
#ifndef ZEMC_LSP_COMPILED_DOCUMENT_H_
#define ZEMC_LSP_COMPILED_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/settings.h"
#include "lsp/xml_view.h"
#include "model/package.h"
#include "model/project.h"
#include "pipeline/compile_session.h"

namespace zemc {

// One message of the compile as an editor shows it. Texts are UTF-8.
struct CompileMessage {
  enum class Severity { kError, kWarning, kInformation };
  static constexpr uint32_t kNoOffset = UINT32_MAX;
  Severity severity = Severity::kError;
  std::string code;  // "W104", "CODE=1768"; "" for a line without one
  std::string text;
  // The '<' of the element it concerns in the loaded text, or kNoOffset;
  // a message naming only a line (from 1) has `line` instead.
  uint32_t offset = kNoOffset;
  uint32_t line = 0;
  // A failure's chain, every line innermost first, as zemc prints it.
  std::vector<std::string> chain;
};

// The text as a save in the document's own character set writes it: as
// it is where the document says UTF-8, else GBK. False, with the line (from
// 1) of the first character GBK cannot hold, when there is one.
bool SavedBytes(std::string_view text, std::string* bytes, uint32_t* badLine);

class CompiledDocument {
 public:
  CompiledDocument() = default;
  CompiledDocument(const CompiledDocument&) = delete;
  CompiledDocument& operator=(const CompiledDocument&) = delete;

  // The model, null when the document could not be read.
  const Project* project() const {
    return session_ != nullptr ? session_->project() : nullptr;
  }
  const Package* package() const {
    return session_ != nullptr ? session_->package() : nullptr;
  }
  bool read() const;
  // The text zemc read (GBK); empty when it could not be loaded.
  std::string_view text() const;

  const XmlView& view() const { return view_; }
  const std::vector<CompileMessage>& messages() const { return messages_; }

  // Compiles `utf8Text` (the editor's text of the document at `path`).
  // A document whose root is neither a Project nor a Package gives null.
  static std::unique_ptr<CompiledDocument> Compile(std::string_view utf8Text,
                                                   const Settings& settings);

 private:
  void Run(const std::string& bytes, bool package, const Settings& settings);
  void TakeMessages(const WarningPolicy& warnings);

  std::unique_ptr<CompileSession> session_;
  XmlView view_;
  std::vector<CompileMessage> messages_;
};

}  // namespace zemc

#endif  // ZEMC_LSP_COMPILED_DOCUMENT_H_
