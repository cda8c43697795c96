/*
 * Writes catalogue messages as lines to one stream and, with locating on, puts a line with path,
 * line and column before the first error of a chain. The Report overloads end in Emit, where
 * lastLineWasError_ tells whether a chain is already running. Positions come from a line index
 * that is built on first use and dropped when the document changes.
 */
#include "diag/diagnostics.h"

#include <cstdarg>
#include <string>

namespace zemc {

void Diagnostics::Emit(const diag::MessageSpec& spec, uint32_t code, ...) {
  if (messages_ == nullptr) return;
  va_list args;
  va_start(args, code);
  // The innermost line of a chain is the first error after other lines;
  // the lines after it name the places further out.
  const bool error =
      spec.kind == diag::Kind::kCoded || spec.kind == diag::Kind::kUncoded;
  if (locating() && error && !lastLineWasError_ &&
      currentElement != kNoElement) {
    // Formatting uses up a va_list and WriteLine still needs the arguments, so the located line is
    // formatted from a copy.
    va_list copy;
    va_copy(copy, args);
    PrintLocated(currentElement, "error", diag::FormatText(spec, copy).c_str(),
                 "");
    va_end(copy);
  }
  // A line of another kind, such as progress, clears this, so the next error is located again.
  lastLineWasError_ = error;
  diag::WriteLine(messages_, spec, code, args);
  va_end(args);
}

void Diagnostics::Report(IndexedMessage message, uint32_t index) {
  const diag::MessageSpec& spec = diag::SpecOf(message.id());
  const uint32_t code = CodeOf(message.id());
  // Emit takes C varargs, so the type passed must follow the format: uint32_t for %u, int32_t for
  // %d, and nothing when the format shows no number.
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

void Diagnostics::SetDocument(const char* path, const char* text,
                              uint32_t length, bool writtenInUtf8) {
  path_ = path;
  text_ = text;
  length_ = length;
  writtenInUtf8_ = writtenInUtf8;
  // The old index points into the previous text; the next Locate builds a new one.
  lines_.reset();
}

SourcePosition Diagnostics::Locate(uint32_t offset) {
  if (lines_ == nullptr) {
    lines_ = std::make_unique<LineIndex>(text_, length_, writtenInUtf8_);
  }
  return lines_->Locate(offset);
}

void Diagnostics::PrintLocated(uint32_t offset, const char* kind,
                               const char* text, const char* suffix) {
  if (messages_ == nullptr) return;
  const SourcePosition at = Locate(offset);
  std::fprintf(messages_, "%s:%u:%u: %s: %s%s\n", path_, at.line, at.column,
               kind, text, suffix);
}

}  // namespace zemc
