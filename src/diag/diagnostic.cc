/*
 * Turns a Diagnostic into printed text: LineOf builds the message's own line, and PrintDiagnostic
 * puts the located line before it or, for a warning, prints that alone.
 */
#include "diag/diagnostic.h"

#include "base/one_line.h"

namespace zemc {

std::string LineOf(const Diagnostic& message) {
  if (message.kind == diag::Kind::kCoded) {
    return "ERROR: CODE=" + std::to_string(message.code) +
           " DESP=" + message.text;
  }
  return diag::StartOf(message.kind) + message.text;
}

namespace {

std::string Quoted(std::string text, QuotedText quoted) {
  if (quoted == QuotedText::kRaw) return text;
  return OneLine(text, LineBytes::kAny);
}

}  // namespace

void PrintDiagnostic(FILE* out, const char* path, const Diagnostic& message,
                     QuotedText quoted) {
  const std::string text = Quoted(message.text, quoted);
  if (message.severity == Severity::kWarning) {
    std::fprintf(out, "%s:%u:%u: warning: %s [W%u]\n", path, message.at.line,
                 message.at.column, text.c_str(), message.code);
    return;
  }
  if (message.placesChain && message.at.line != 0) {
    std::fprintf(out, "%s:%u:%u: error: %s\n", path, message.at.line,
                 message.at.column, text.c_str());
  }
  const std::string line = Quoted(LineOf(message), quoted);
  // Writing by length also passes on a null byte in the text, where the %s of the located lines
  // would stop.
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

void PrintingConsumer::Handle(const Diagnostic& message) {
  if (out_ != nullptr) PrintDiagnostic(out_, path_.c_str(), message);
}

}  // namespace zemc
