// A document the server knows: one the editor has open (its text is the
// editor's) or one of the workspace read from disk. It keeps the compile
// of its current text and what the features ask of it.
#ifndef ZEMC_LSP_DOCUMENT_H_
#define ZEMC_LSP_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "lsp/compiled_document.h"
#include "lsp/document_facts.h"
#include "lsp/position_map.h"
#include "lsp/settings.h"

namespace zemc {

class Document {
 public:
  Document(std::string uri, std::string path, std::string text);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& uri() const { return uri_; }
  const std::string& path() const { return path_; }
  const std::string& text() const { return text_; }
  const PositionMap& positions() const { return positions_; }
  // The module a package's script is imported as: the file name without
  // its folder and extension.
  std::string module() const;

  void SetText(std::string text);
  // Applies one change the editor sent: a range and its new text.
  void Edit(LspPosition start, LspPosition end, const std::string& text,
            PositionEncoding encoding);

  // The compile of the current text, made when first asked for; null for
  // a document that is neither a Project nor a Package.
  const CompiledDocument* Compiled(const Settings& settings);
  // The compile already made, or null.
  const CompiledDocument* compiled() const { return compiled_.get(); }
  const DocumentFacts& facts() const { return facts_; }
  bool stale() const { return compiled_ == nullptr && !noCompile_; }
  // The settings changed: compile again when next asked.
  void Invalidate();

  int64_t version = 0;
  bool open = false;         // the editor has it open
  bool published = false;    // diagnostics of this text were sent
  int64_t modified = 0;      // of a document read from disk

 private:
  std::string uri_;
  std::string path_;
  std::string text_;
  PositionMap positions_;
  std::unique_ptr<CompiledDocument> compiled_;
  bool noCompile_ = false;  // compiled: neither kind of document
  DocumentFacts facts_;
};

// The text of a file as the editor shows it (UTF-8): a document that says
// UTF-8 as it is, any other decoded from GBK. False when it cannot be read.
bool ReadDocumentFile(const std::string& path, std::string* text);

}  // namespace zemc

#endif  // ZEMC_LSP_DOCUMENT_H_
