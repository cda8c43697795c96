/*
 * Carries one compile from source file to script: it loads the XML and brings it to GBK, copies
 * texts into the pool, opens and closes the script, and prints the message lines. LoadSourceFile
 * comes first, since the element index, the offsets and Locate all refer to the text it leaves in
 * `source`. Reports from the readers end in Emit, which uses the current element and the previous
 * line to decide whether a located line goes first. Close releases the text, the line index and an
 * open script, and the destructor calls it too.
 */
#include "compiler/compiler_base.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/source_encoding.h"
#include "xml/value_readers.h"

namespace zemc {

CompilerBase::CompilerBase(FILE* messages, FaultPlan faults,
                           CompilerKind kind)
    : messages_(messages), faults_(faults), kind_(kind) {
  // The pool counts allocations itself, so the fault is set before the first one can happen.
  pool.FailAllocationAt(faults.failAllocationAt);
}

CompilerBase::~CompilerBase() { Close(); }

void CompilerBase::Close() {
  // A source already released refuses a second release; nothing to do.
  ReleaseSource(&source);
  // The index describes the text just released, so a later Locate must not find it.
  lines_.reset();
  // The result is dropped here; a caller that must know whether the bytes reached the file calls
  // CloseScript first.
  if (outputStream != nullptr) CloseScript();
}

void CompilerBase::Emit(const diag::MessageSpec& spec, uint32_t code, ...) {
  if (messages_ == nullptr) return;
  va_list args;
  va_start(args, code);
  // The innermost line of a chain is the first error after other lines;
  // the lines after it name the places further out.
  const bool error =
      spec.kind == diag::Kind::kCoded || spec.kind == diag::Kind::kUncoded;
  // In a run of two error lines the first gets a located line before it; the second finds
  // lastLineWasError_ set and is printed alone.
  if (warningPolicy.enabled() && error && !lastLineWasError_ &&
      currentElement != kNoElement) {
    // Formatting uses up a va_list, and WriteLine below still needs `args` from its start.
    va_list copy;
    va_copy(copy, args);
    PrintLocated(currentElement, "error", diag::FormatText(spec, copy).c_str(),
                 "");
    va_end(copy);
  }
  lastLineWasError_ = error;
  diag::WriteLine(messages_, spec, code, args);
  va_end(args);
}

void CompilerBase::PrintLocated(uint32_t offset, const char* kind,
                                const char* text, const char* suffix) {
  if (messages_ == nullptr) return;
  const SourcePosition at = Locate(offset);
  std::fprintf(messages_, "%s:%u:%u: %s: %s%s\n", sourcePath, at.line,
               at.column, kind, text, suffix);
}

// The index travels through a variadic call, so it must be passed in the type the format's first
// conversion reads; a format that takes no number gets none.
void CompilerBase::Report(IndexedMessage message, uint32_t index) {
  const diag::MessageSpec& spec = diag::SpecOf(message.id());
  const uint32_t code = CodeOf(message.id());
  switch (diag::ConversionAt(spec.format, 0)) {
    case diag::Conversion::kUnsigned:
      Emit(spec, code, index);
      return;
    case diag::Conversion::kSigned:
      Emit(spec, code, static_cast<int32_t>(index));
      return;
    default:
      Emit(spec, code);
      return;
  }
}

const ImportEntry* CompilerBase::FindImport(const void* list,
                                            const char* module,
                                            const char* method) const {
  return imports_.Find(list, module, method);
}

void CompilerBase::AddImport(const void* list, const ImportEntry* entry) {
  imports_.Add(list, entry);
}

// A null copy alone may just mean a missing text. With `refused` at 0 before the copy and 1 after
// it, the pool was the cause and the line is printed.
char* CompilerBase::NoteCopy(char* copy, uint32_t refusedBefore) {
  if (copy == nullptr && pool.refused != refusedBefore) {
    Report<Msg::kTextAlloc>();
  }
  return copy;
}

char* CompilerBase::CopyToPool(const char* text, uint32_t n) {
  // Read in a statement of its own: as an argument beside the copy it could be evaluated after it
  // and hide the refusal.
  uint32_t refused = pool.refused;
  return NoteCopy(zemc::CopyToPool(pool, text, n), refused);
}

int32_t CompilerBase::ReadChildInteger(const XmlElement* parent,
                                       const char* name) {
  // The qualifier is needed, as the plain name would find this member and call itself.
  return zemc::ReadChildInteger(parent, name);
}

char* CompilerBase::ReadChildText(const XmlElement* parent, const char* name) {
  uint32_t refused = pool.refused;
  return NoteCopy(zemc::ReadChildText(pool, parent, name), refused);
}

char* CompilerBase::ReadChildText(const ChildValues& values, uint32_t k) {
  uint32_t refused = pool.refused;
  return NoteCopy(values.Text(pool, k), refused);
}

char* CompilerBase::CopyElementText(const XmlElement* element) {
  uint32_t refused = pool.refused;
  return NoteCopy(zemc::CopyElementText(pool, element), refused);
}

uint32_t CompilerBase::LoadSourceFile(const char* path) {
  sourcePath = path;
  source.size = sizeof(SourceBuffer);
  uint32_t status = LoadSource(&source, path);
  if (status != 0) return status;
  // The script is GBK: a text that cannot be GBK would give a script Python
  // refuses to load.
  writtenInUtf8_ =
      DeclaredCharset(source.text, source.length) == SourceCharset::kUtf8;
  const EncodingFault fault = TakeSourceAsGbk(&source);
  switch (fault.kind) {
    case EncodingFault::kNone:
      // Built only after the conversion, which can shorten the text (a Chinese character of three
      // bytes in UTF-8 takes two in GBK) and so move every later offset.
      elements.Build(source.text, source.length);
      return 0;
    case EncodingFault::kInvalidUtf8:
      Report<Msg::kSourceNotUtf8>(fault.line);
      return CodeOf(Msg::kSourceNotUtf8);
    case EncodingFault::kNotInGbk:
      Report<Msg::kSourceBeyondGbk>(fault.line);
      return CodeOf(Msg::kSourceBeyondGbk);
    case EncodingFault::kInvalidGbk:
      Report<Msg::kSourceNotGbk>(fault.line);
      return CodeOf(Msg::kSourceNotGbk);
  }
  return 0;
}

void CompilerBase::ReleaseSourceBeforeWriting() {
  if (!warningPolicy.enabled()) ReleaseSource(&source);
}

SourcePosition CompilerBase::Locate(uint32_t offset) {
  // The first call needs the source still loaded; later calls reuse the index.
  if (lines_ == nullptr) {
    lines_ = std::make_unique<LineIndex>(source.text, source.length,
                                         writtenInUtf8_);
  }
  return lines_->Locate(offset);
}

bool CompilerBase::OpenScript(const char* path) {
  stream_.FailWriteAt(faults_.failWriteAt);
  outputFile = stream_.Open(path);
  // `outputStream` stays null here, so Close will not try to close a script that never opened.
  if (outputFile < 0) return false;
  outputStream = &stream_;
  return true;
}

bool CompilerBase::CloseScript() {
  bool complete = outputStream != nullptr && outputStream->Close();
  outputFile = 0;
  outputStream = nullptr;
  return complete;
}

}  // namespace zemc
