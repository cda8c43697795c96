// What the project and package compilers share: the loaded source, the pool
// that owns the model, the output script while it is written, the sink for
// progress and error lines, and the reader operations over the pool.
#ifndef ZEMC_COMPILER_COMPILER_BASE_H_
#define ZEMC_COMPILER_COMPILER_BASE_H_

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/block_pool.h"
#include "base/script_stream.h"
#include "base/source_buffer.h"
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
  // command-line tool, a memory stream in tests).
  explicit CompilerBase(FILE* messages = stdout, FaultPlan faults = {});
  virtual ~CompilerBase();
  CompilerBase(const CompilerBase&) = delete;
  CompilerBase& operator=(const CompilerBase&) = delete;

  // Releases the source text and closes a script left open. Safe to call
  // any number of times.
  void Close();

  // One progress or error line. The format is always one of our constant
  // message texts; document text only ever comes in as an argument.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The text readers print the allocation line themselves when the pool
  // refuses the copy; a null without that line means the text is missing.
  char* CopyToPool(const char* source, uint32_t n);
  int32_t ReadChildInteger(const XmlElement* parent, const char* name);
  char* ReadChildText(const XmlElement* parent, const char* name);
  char* CopyElementText(const XmlElement* element);

  // True once the pool has refused an allocation in this compile. Readers
  // that may do without a record (a node list cut short, a member beyond
  // Total, an optional text) must fail instead: a model or script built
  // without that memory is incomplete, however it looks.
  bool MemoryRefused() const { return pool.refused != 0; }

  // The pairs registered in each import list, which a document may grow by
  // one pair per node: looking a pair up here keeps the registration from
  // walking the whole list every time. A list is known by the address of
  // its head, which the pool never moves; the index keeps the registered
  // texts themselves, which the pool holds until the compiler ends.
  bool HasImport(const void* list, const char* module,
                 const char* method) const;
  void AddImport(const void* list, const char* module, const char* method);

  // Loads the source and brings its text to GBK; 0, or the loader's status
  // (printing nothing), or the code of the line printed for a text that
  // cannot become GBK (186 to 188).
  uint32_t LoadSourceFile(const char* path);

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

  int outputFile = 0;                    // 0 while no file is open
  ScriptStream* outputStream = nullptr;  // null while no stream is open
  SourceBuffer source = {};
  BlockPool pool;

 protected:
  FILE* messages_;
  FaultPlan faults_;
  ScriptStream stream_;

 private:
  struct ImportKey {
    const void* list;
    const char* module;
    const char* method;
    bool operator==(const ImportKey& other) const {
      return list == other.list && std::strcmp(module, other.module) == 0 &&
             std::strcmp(method, other.method) == 0;
    }
  };
  struct ImportKeyHash {
    size_t operator()(const ImportKey& key) const;
  };
  std::unordered_set<ImportKey, ImportKeyHash> imports_;

  // Passes a text copy through, printing the allocation line when it is
  // null because the pool refused it since `refusedBefore`.
  char* NoteCopy(char* copy, uint32_t refusedBefore);
};

}  // namespace zemc

#endif  // ZEMC_COMPILER_COMPILER_BASE_H_
