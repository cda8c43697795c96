/*
 * Keeps a document's text together with what is derived from it: the position map, the compile and
 * the facts. SetText and Edit replace the text, rebuild the map at once and drop the rest through
 * Invalidate; Compiled makes the compile and facts again on demand. ReadDocumentFile supplies
 * UTF-8 text for documents that come from disk.
 */
#include "lsp/document.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "base/source_encoding.h"

namespace zemc {

// positions_ reads the member text_, which works because text_ is declared, and so initialised,
// before it.
Document::Document(std::string uri, std::string path, std::string text)
    : uri_(std::move(uri)), path_(std::move(path)), text_(std::move(text)),
      positions_(text_) {}

std::string Document::module() const {
  // With no '/' in the path, npos + 1 wraps to 0 and the whole path is the name. Only the last
  // extension goes: "a/b.c.xml" gives "b.c", and ".xml" stays whole because its dot is at 0.
  std::string name = path_.substr(path_.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void Document::SetText(std::string text) {
  text_ = std::move(text);
  positions_ = PositionMap(text_);
  Invalidate();
}

void Document::Edit(LspPosition start, LspPosition end,
                    const std::string& text, PositionEncoding encoding) {
  // Both offsets are taken from the map of the text before this change. The map is rebuilt
  // afterwards, so the next change in the same notification is resolved against the result of this
  // one.
  uint32_t from = positions_.TextOffsetOf(start, encoding);
  uint32_t to = positions_.TextOffsetOf(end, encoding);
  if (to < from) std::swap(from, to);
  text_.replace(from, to - from, text);
  positions_ = PositionMap(text_);
  Invalidate();
}

// The facts hold pointers into the compiled model, so both are dropped together. Pointers got
// earlier from Compiled() or facts() must not be used after this.
void Document::Invalidate() {
  compiled_.reset();
  noCompile_ = false;
  facts_ = DocumentFacts();
  published = false;
}

const CompiledDocument* Document::Compiled(const Settings& settings) {
  // `settings` counts only when a compile is made; a cached one is returned whatever is passed.
  // noCompile_ remembers a null result so that it is not worked out again on each call.
  if (compiled_ != nullptr || noCompile_) return compiled_.get();
  compiled_ = CompiledDocument::Compile(text_, settings);
  noCompile_ = compiled_ == nullptr;
  if (compiled_ != nullptr) {
    if (compiled_->project() != nullptr) facts_.Build(*compiled_->project());
    if (compiled_->package() != nullptr) {
      facts_.Build(*compiled_->package(), module());
    }
  }
  return compiled_.get();
}

bool ReadDocumentFile(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // The test is on `file`, not on `bytes`: copying an empty file sets the fail bit of `bytes`
  // alone, and an empty file is no error.
  if (file.bad()) return false;
  std::string read = bytes.str();
  if (DeclaredCharset(read.data(), static_cast<uint32_t>(read.size())) ==
      SourceCharset::kUtf8) {
    *text = std::move(read);
    // A byte-order mark is no part of the text an editor shows.
    if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
  } else {
    *text = Utf8FromGbk(read.data(), read.size());
  }
  return true;
}

}  // namespace zemc
