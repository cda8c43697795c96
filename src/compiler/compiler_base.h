// What the project and package compilers share: the loaded source, the pool
// that owns the model, the output script while it is written, the sink for
// progress and error lines, and the reader operations over the pool.
#ifndef ZEMC_COMPILER_COMPILER_BASE_H_
#define ZEMC_COMPILER_COMPILER_BASE_H_

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/block_pool.h"
#include "base/script_stream.h"
#include "base/source_buffer.h"
#include "compiler/import_index.h"
#include "diag/line_index.h"
#include "diag/messages.h"
#include "diag/warning_policy.h"
#include "xml/element_index.h"
#include "xml/value_readers.h"
#include "xml/xml_element.h"

namespace zemc {

// Faults a test can inject into one compile; all zero in a normal run.
struct FaultPlan {
  uint32_t failAllocationAt = 0;  // the n-th pool allocation fails
  uint32_t failWriteAt = 0;       // the n-th script write fails
};

class CompilerBase {
 public:
  // Progress and error lines go to `messages` (standard output in the
  // command-line tool, a memory stream in tests); `kind` chooses the codes
  // they carry.
  explicit CompilerBase(FILE* messages = stdout, FaultPlan faults = {},
                        CompilerKind kind = CompilerKind::kProject);
  virtual ~CompilerBase();
  CompilerBase(const CompilerBase&) = delete;
  CompilerBase& operator=(const CompilerBase&) = delete;

  // Releases the source text and closes a script left open. Safe to call
  // any number of times.
  void Close();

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

  // The text readers print the allocation line themselves when the pool
  // refuses the copy; a null without that line means the text is missing.
  char* CopyToPool(const char* source, uint32_t n);
  int32_t ReadChildInteger(const XmlElement* parent, const char* name);
  char* ReadChildText(const XmlElement* parent, const char* name);
  // ReadChildText of a child found with others.
  char* ReadChildText(const ChildValues& values, uint32_t k);
  char* CopyElementText(const XmlElement* element);

  // True once the pool has refused an allocation in this compile. Readers
  // that may do without a record (a node list cut short, a member beyond
  // Total, an optional text) must fail instead: a model or script built
  // without that memory is incomplete, however it looks.
  bool MemoryRefused() const { return pool.refused != 0; }

  // The pairs registered in each import list (see ImportIndex). A list is
  // known by the address of its head, which the pool never moves, like
  // the entries themselves. The entry found keeps the pair's first form
  // (IsEntry), since a pair registered again in the other form would bind
  // the first form's import to a call of the second.
  const ImportEntry* FindImport(const void* list, const char* module,
                                const char* method) const;
  void AddImport(const void* list, const ImportEntry* entry);

  // Loads the source and brings its text to GBK; 0, or the loader's status
  // (printing nothing), or the code of the line printed for a text that
  // cannot become GBK (186 to 188).
  uint32_t LoadSourceFile(const char* path);
  // Once the model stands, the script is written from it alone: the text
  // stays only where a located line may still need it (flow checks on).
  // Its pages, given back before the script's are taken, are reused for
  // them instead of fresh ones.
  void ReleaseSourceBeforeWriting();

  // The Python the script is written for: it chooses the templates' texts
  // and which words cannot be names. Set before the compile.
  void SetScriptFlavour(ScriptFlavour flavour) { stream_.SetFlavour(flavour); }
  ScriptFlavour scriptFlavour() const { return stream_.flavour(); }

  // Creates the script and its stream. False, without a message, when the
  // file cannot be opened; `outputFile` then keeps -1.
  bool OpenScript(const char* path);
  // Flushes and closes the script; false when the bytes did not all reach
  // the file. Clears `outputFile` and `outputStream` in every case.
  bool CloseScript();

  // Where an element's start tag stands in the loaded text, the offset the
  // model records keep.
  uint32_t OffsetOf(const XmlElement* element) const {
    return static_cast<uint32_t>(element->text + element->startTagOffset -
                                 source.text);
  }
  // The line and column of an offset, for messages that point at an
  // element.
  SourcePosition Locate(uint32_t offset);

  // A reader goes on after the failure it has just reported: a failure
  // after this starts a chain of its own, located again.
  void FailureTolerated() { lastLineWasError_ = false; }

  // With flow checks on, a failure also names the element it happened at,
  // in the form editors read.
  WarningPolicy warningPolicy;
  // The source as given on the command line, for located lines.
  const char* sourcePath = "";
  // Prints "<source>:<line>:<column>: <kind>: <text>" for an offset.
  void PrintLocated(uint32_t offset, const char* kind, const char* text,
                    const char* suffix);

  // The element a reader or node writer is working on, kNoElement outside
  // one: a failure is reported at it.
  static constexpr uint32_t kNoElement = UINT32_MAX;
  uint32_t currentElement = kNoElement;

  int outputFile = 0;                    // 0 while no file is open
  ScriptStream* outputStream = nullptr;  // null while no stream is open
  SourceBuffer source = {};
  // Where the source's elements lie, when it is of the plain form the
  // index takes; empty otherwise.
  ElementIndex elements;
  BlockPool pool;

 protected:
  FILE* messages_;
  FaultPlan faults_;
  bool lastLineWasError_ = false;
  ScriptStream stream_;

 private:
  // Every line of a compile passes here, so whatever a line gains (where
  // it happened) is added in one place.
  void Emit(const diag::MessageSpec& spec, uint32_t code, ...);

  CompilerKind kind_;
  ImportIndex imports_;
  bool writtenInUtf8_ = false;
  std::unique_ptr<LineIndex> lines_;  // built on the first Locate

  // Passes a text copy through, printing the allocation line when it is
  // null because the pool refused it since `refusedBefore`.
  char* NoteCopy(char* copy, uint32_t refusedBefore);
};

// Makes an element the current one for the scope's lifetime, so that a
// failure inside a node is reported at the node and one after it at the
// step again.
class ElementScope {
 public:
  ElementScope(CompilerBase& compiler, uint32_t offset)
      : compiler_(compiler), outer_(compiler.currentElement) {
    compiler.currentElement = offset;
  }
  ElementScope(CompilerBase& compiler, const XmlElement* element)
      : ElementScope(compiler, compiler.OffsetOf(element)) {}
  ~ElementScope() { compiler_.currentElement = outer_; }
  ElementScope(const ElementScope&) = delete;
  ElementScope& operator=(const ElementScope&) = delete;

 private:
  CompilerBase& compiler_;
  uint32_t outer_;
};

}  // namespace zemc

#endif  // ZEMC_COMPILER_COMPILER_BASE_H_
