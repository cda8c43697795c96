#include "read/source_document.h"

#include "base/source_encoding.h"

namespace zemc {

uint32_t SourceDocument::Load(const char* path, Diagnostics& diagnostics) {
  uint32_t status = LoadSource(&source, path);
  if (status != 0) return status;
  // The script is GBK: a text that cannot be GBK would give a script Python
  // refuses to load.
  const bool writtenInUtf8 =
      DeclaredCharset(source.text, source.length) == SourceCharset::kUtf8;
  const EncodingFault fault = TakeSourceAsGbk(&source);
  diagnostics.SetDocument(path, source.text, source.length, writtenInUtf8);
  switch (fault.kind) {
    case EncodingFault::kNone:
      elements.Build(source.text, source.length);
      return 0;
    case EncodingFault::kInvalidUtf8:
      diagnostics.Report<Msg::kSourceNotUtf8>(fault.line);
      return diagnostics.CodeOf(Msg::kSourceNotUtf8);
    case EncodingFault::kNotInGbk:
      diagnostics.Report<Msg::kSourceBeyondGbk>(fault.line);
      return diagnostics.CodeOf(Msg::kSourceBeyondGbk);
    case EncodingFault::kInvalidGbk:
      diagnostics.Report<Msg::kSourceNotGbk>(fault.line);
      return diagnostics.CodeOf(Msg::kSourceNotGbk);
  }
  return 0;
}

void SourceDocument::Release() {
  // A source already released refuses a second release; nothing to do.
  ReleaseSource(&source);
  elements.Clear();
}

}  // namespace zemc
