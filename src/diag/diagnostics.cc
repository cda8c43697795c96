/*
 * Turns reported messages into Diagnostic records and hands them to the consumer in the order they
 * are reported. Catalogue lines go through Emit, which formats the text and attaches the current
 * element; warnings arrive with their text already made. Both pass through Chain before delivery,
 * since it numbers failures from state kept between calls. Positions come from an index of the
 * document last given to SetDocument, so that call has to come before anything is located.
 */
#include "diag/diagnostics.h"

#include <cstdarg>
#include <string>

namespace zemc {

void Diagnostics::Emit(const diag::MessageSpec& spec, uint32_t code, ...) {
  if (consumer_ == nullptr) return;
  const bool error =
      spec.kind == diag::Kind::kCoded || spec.kind == diag::Kind::kUncoded;
  Diagnostic message;
  // The id is the spec's position in the table, so `spec` must refer to an element of kCatalogue
  // itself, not to a copy.
  message.id = static_cast<Msg>(&spec - diag::kCatalogue);
  message.kind = spec.kind;
  // A bare line gets error severity here although `error` is false: it carries the element's
  // offsets and can open a chain, but cannot place one.
  message.severity =
      spec.kind == diag::Kind::kProgress ? Severity::kProgress : Severity::kError;
  message.code = spec.kind == diag::Kind::kCoded ? code : 0;
  va_list args;
  va_start(args, code);
  message.text = diag::FormatText(spec, args);
  va_end(args);
  if (message.severity == Severity::kError) {
    message.begin = currentElement;
    message.end = currentElementEnd;
    // The innermost line of a chain is the first error after other lines;
    // the lines after it name the places further out.
    message.placesChain =
        error && !lastLineWasError_ && currentElement != kNoElement;
    if (message.placesChain && locating()) message.at = Locate(currentElement);
  }
  Chain(&message, error);
  lastLineWasError_ = error;
  consumer_->Handle(message);
}

void Diagnostics::Chain(Diagnostic* message, bool error) {
  if (message->severity != Severity::kError) {
    chainOpen_ = false;
    return;
  }
  // A bare line followed by a coded one at an element share a chain, say 4, because the bare line
  // set neither flag. After FailureTolerated, the next failure at an element opens chain 5.
  if (!chainOpen_ ||
      (message->placesChain && (chainPlaced_ || chainHasError_))) {
    ++chain_;
    chainOpen_ = true;
    chainPlaced_ = false;
    chainHasError_ = false;
  }
  chainPlaced_ = chainPlaced_ || message->placesChain;
  chainHasError_ = chainHasError_ || error;
  message->chain = chain_;
}

void Diagnostics::ReportWarning(Msg id, uint32_t code, uint32_t begin,
                                uint32_t end, const std::string& text) {
  if (consumer_ == nullptr) return;
  Diagnostic message;
  message.id = id;
  message.kind = diag::Kind::kWarning;
  message.severity = Severity::kWarning;
  message.code = code;
  message.text = text;
  message.begin = begin;
  message.end = end;
  message.at = Locate(begin);
  Chain(&message, false);
  consumer_->Handle(message);
}

void Diagnostics::Report(IndexedMessage message, uint32_t index) {
  const diag::MessageSpec& spec = diag::SpecOf(message.id());
  const uint32_t code = CodeOf(message.id());
  // The argument travels through C varargs, so its type must be the one the format reads. Text
  // conversions cannot reach the default, as IndexedMessage rejects them on construction.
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
  // The old index describes the previous text; dropping it makes the next Locate build one for
  // this document.
  lines_.reset();
  if (consumer_ != nullptr) consumer_->BeginDocument(path);
}

SourcePosition Diagnostics::Locate(uint32_t offset) {
  if (lines_ == nullptr) {
    lines_ = std::make_unique<LineIndex>(text_, length_, writtenInUtf8_);
  }
  return lines_->Locate(offset);
}

}  // namespace zemc
