// Where every line of a compile goes: the catalogue's lines with the
// printing compiler's codes, and the place in the document each failure
// and finding belongs to, handed as Diagnostics to a consumer (printed
// with -w, recorded for a tool).
#ifndef ZEMC_DIAG_DIAGNOSTICS_H_
#define ZEMC_DIAG_DIAGNOSTICS_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "diag/diagnostic.h"
#include "diag/line_index.h"
#include "diag/messages.h"
#include "diag/warning_policy.h"

namespace zemc {

class Diagnostics {
 public:
  // Lines are printed to `messages` (standard output in the command-line
  // tool, a memory stream in tests; null prints nothing); `kind` chooses
  // the codes they carry.
  explicit Diagnostics(FILE* messages = stdout,
                       CompilerKind kind = CompilerKind::kProject)
      : printer_(messages != nullptr ? new PrintingConsumer(messages)
                                     : nullptr),
        consumer_(printer_.get()),
        kind_(kind) {}
  // Messages go to `consumer`, which must outlive the diagnostics.
  Diagnostics(DiagnosticConsumer& consumer, CompilerKind kind)
      : consumer_(&consumer), kind_(kind) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  // One line of the catalogue, its arguments checked against its format
  // when zemc is built. Document texts only ever come in as arguments.
  template <Msg M, class... Args>
  void Report(const Args&... args) {
    static_assert(diag::Accepts<Args...>(M),
                  "the arguments do not match the message's format");
    Emit(diag::SpecOf(M), CodeOf(M), args...);
  }
  // A message a table chose; the table's type holds the check.
  template <class... Args>
  void Report(MessageOf<Args...> message,
              const std::common_type_t<Args>&... args) {
    Emit(diag::SpecOf(message.id()), CodeOf(message.id()), args...);
  }
  void Report(IndexedMessage message, uint32_t index);

  // The code this compiler prints a message with; 0 when it never does,
  // which for a check means the check is not made.
  uint32_t CodeOf(Msg message) const { return diag::CodeOf(message, kind_); }
  bool Makes(Msg message) const { return CodeOf(message) != 0; }
  CompilerKind kind() const { return kind_; }

  // The document located lines point into: its path as given on the
  // command line and its loaded text, which must outlive every Locate.
  // A document written in UTF-8 is located in its own bytes again.
  void SetDocument(const char* path, const char* text, uint32_t length,
                   bool writtenInUtf8);
  // The line and column of an offset into the document's text.
  SourcePosition Locate(uint32_t offset);
  // A finding of the flow checks at the element [begin, end): printed as
  // "<path>:<line>:<column>: warning: <text> [W<code>]".
  void ReportWarning(Msg message, uint32_t code, uint32_t begin, uint32_t end,
                     const std::string& text);

  // What -w asked for. With the flow checks on, a failure also names the
  // element it happened at, in the form editors read.
  WarningPolicy warningPolicy;
  bool locating() const { return warningPolicy.enabled(); }

  // A reader goes on after the failure it has just reported: a failure
  // after this starts a chain of its own, located again.
  void FailureTolerated() { lastLineWasError_ = false; }

  // The element being read or written, kNoElement outside one: a failure
  // is reported at it. ElementScope sets it: where its start tag begins,
  // and where its end tag ends (the same offset where that is unknown).
  static constexpr uint32_t kNoElement = Diagnostic::kNoOffset;
  uint32_t currentElement = kNoElement;
  uint32_t currentElementEnd = kNoElement;

 private:
  // Every line passes here, so whatever a line gains (where it happened)
  // is added in one place.
  void Emit(const diag::MessageSpec& spec, uint32_t code, ...);

  // Chains are numbered as the lines fall: a failure after a line of
  // another kind opens one, and so does a failure placed at an element
  // once the open chain has its place or its first error line.
  void Chain(Diagnostic* message, bool error);

  std::unique_ptr<PrintingConsumer> printer_;
  DiagnosticConsumer* consumer_;
  CompilerKind kind_;
  bool lastLineWasError_ = false;
  uint32_t chain_ = 0;
  bool chainOpen_ = false;
  bool chainPlaced_ = false;
  bool chainHasError_ = false;
  const char* path_ = "";
  const char* text_ = nullptr;
  uint32_t length_ = 0;
  bool writtenInUtf8_ = false;
  std::unique_ptr<LineIndex> lines_;  // built on the first Locate
};

// Makes an element the current one for the scope's lifetime, so that a
// failure inside a node is reported at the node and one after it at the
// step again.
class ElementScope {
 public:
  ElementScope(Diagnostics& diagnostics, uint32_t offset)
      : ElementScope(diagnostics, offset, offset) {}
  ElementScope(Diagnostics& diagnostics, uint32_t begin, uint32_t end)
      : diagnostics_(diagnostics),
        outer_(diagnostics.currentElement),
        outerEnd_(diagnostics.currentElementEnd) {
    diagnostics.currentElement = begin;
    diagnostics.currentElementEnd = end;
  }
  ~ElementScope() {
    diagnostics_.currentElement = outer_;
    diagnostics_.currentElementEnd = outerEnd_;
  }
  ElementScope(const ElementScope&) = delete;
  ElementScope& operator=(const ElementScope&) = delete;

 private:
  Diagnostics& diagnostics_;
  uint32_t outer_;
  uint32_t outerEnd_;
};

}  // namespace zemc

#endif  // ZEMC_DIAG_DIAGNOSTICS_H_
