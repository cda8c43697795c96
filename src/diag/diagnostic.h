// One message of a compile as data, and the consumers it is handed to.
//
// Every line zemc prints starts as a Diagnostic: what the catalogue says
// of it (id, kind, code), its filled-in text and where in the document it
// belongs. A consumer decides what becomes of it: PrintingConsumer prints
// zemc's lines byte for byte, RecordingConsumer keeps the messages for a
// tool that works with them as data (zemflow, the language server).
#ifndef ZEMC_DIAG_DIAGNOSTIC_H_
#define ZEMC_DIAG_DIAGNOSTIC_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diag/line_index.h"
#include "diag/messages.h"

namespace zemc {

enum class Severity : uint8_t {
  kProgress,  // ZEMC: lines
  kError,     // a failure, coded or not, and the bare failure lines
  kWarning,   // a finding of the flow checks
};

struct Diagnostic {
  static constexpr uint32_t kNoOffset = UINT32_MAX;

  Msg id;
  diag::Kind kind;  // how the printed line starts
  Severity severity;
  uint32_t code;     // CODE= of an error line, W<code> of a warning; or 0
  std::string text;  // the format filled in, GBK, without start or end
  // The element the message concerns: the bytes from the '<' of its start
  // tag to past its end tag; kNoOffset when it concerns none. An element
  // known only by where it starts has end == begin.
  uint32_t begin = kNoOffset;
  uint32_t end = kNoOffset;
  // The failures zemc prints as one chain, innermost first, share a number
  // from 1; 0 for lines outside any chain (progress lines, warnings).
  uint32_t chain = 0;
  // The chain is placed at this message's element: with -w zemc prints
  // "<path>:<line>:<column>: error: <text>" before its line.
  bool placesChain = false;
  // Where `begin` stands, filled when the line is printed at its place
  // (a warning, or a chain's place with -w); {0, 0} otherwise.
  SourcePosition at = {0, 0};
};

// Where the messages of a compile go. BeginDocument names the document
// located lines point into, before any message about it.
class DiagnosticConsumer {
 public:
  virtual ~DiagnosticConsumer() = default;
  virtual void BeginDocument(const char* /*path*/) {}
  virtual void Handle(const Diagnostic& message) = 0;
};

// The message's own line as zemc prints it, without its end: the located
// line that may come before it is not part of it.
std::string LineOf(const Diagnostic& message);

// How a printed message treats the document text it quotes: zemc prints
// it as it stands, which its callers know; a tool that relays zemc's lines
// among its own keeps each one line (control bytes as \xNN).
enum class QuotedText { kRaw, kOneLine };

// Writes a message as zemc prints it: the located line first where it has
// one, then its own line (a warning has only the located one).
void PrintDiagnostic(FILE* out, const char* path, const Diagnostic& message,
                     QuotedText quoted = QuotedText::kRaw);

// zemc's own lines; a null stream prints nothing.
class PrintingConsumer : public DiagnosticConsumer {
 public:
  explicit PrintingConsumer(FILE* out) : out_(out) {}
  void BeginDocument(const char* path) override { path_ = path; }
  void Handle(const Diagnostic& message) override;

 private:
  FILE* out_;
  std::string path_;
};

// Keeps every message, in the order they came.
class RecordingConsumer : public DiagnosticConsumer {
 public:
  void BeginDocument(const char* path) override { path_ = path; }
  void Handle(const Diagnostic& message) override {
    messages_.push_back(message);
  }
  const std::vector<Diagnostic>& messages() const { return messages_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<Diagnostic> messages_;
};

}  // namespace zemc

#endif  // ZEMC_DIAG_DIAGNOSTIC_H_
