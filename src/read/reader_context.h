// What the document readers work with: the document, the diagnostics, the
// pool the model is built in, the import lists being registered, and the
// two settings that change what a document means (the Python the script
// is for, which decides which names are keywords, and virtual mode).
#ifndef ZEMC_READ_READER_CONTEXT_H_
#define ZEMC_READ_READER_CONTEXT_H_

#include <cstdint>

#include "base/block_pool.h"
#include "base/script_flavour.h"
#include "diag/diagnostics.h"
#include "model/project.h"
#include "read/import_index.h"
#include "read/source_document.h"
#include "xml/navigation.h"
#include "xml/value_readers.h"
#include "xml/xml_element.h"

namespace zemc {

class ReaderContext {
 public:
  ReaderContext(SourceDocument& document, Diagnostics& diag, BlockPool& pool,
                ScriptFlavour flavour = ScriptFlavour::kPython2,
                bool virtualMode = false)
      : document(document),
        diag(diag),
        pool(pool),
        flavour(flavour),
        virtualMode(virtualMode) {}
  ReaderContext(const ReaderContext&) = delete;
  ReaderContext& operator=(const ReaderContext&) = delete;

  SourceDocument& document;
  Diagnostics& diag;
  BlockPool& pool;
  const ScriptFlavour flavour;
  const bool virtualMode;  // debug sections of nodes are read
  // A tool that maps the user's code back to the document asks for its
  // places whatever the checks.
  bool userCodePlaces = false;

  // The text readers print the allocation line themselves when the pool
  // refuses the copy; a null without that line means the text is missing.
  char* CopyToPool(const char* source, uint32_t n);
  int32_t ReadChildInteger(const XmlElement* parent, const char* name);
  char* ReadChildText(const XmlElement* parent, const char* name);
  // ReadChildText of a child found with others.
  char* ReadChildText(const ChildValues& values, uint32_t k);
  char* CopyElementText(const XmlElement* element);

  // Whether the places of the user's Python (each Arg, each debug Code)
  // are kept: only the migration checks of -p3 with -w name them.
  bool KeepsUserCodePlaces() const {
    return userCodePlaces ||
           (flavour == ScriptFlavour::kPython3 && diag.locating());
  }

  // True once the pool has refused an allocation in this compile. Readers
  // that may do without a record (a node list cut short, a member beyond
  // Total, an optional text) must fail instead: a model built without that
  // memory is incomplete, however it looks.
  bool MemoryRefused() const { return pool.refused != 0; }

  // The pairs registered in each import list (see ImportIndex). A list is
  // known by the address of its head, which the pool never moves, like
  // the entries themselves.
  const ImportEntry* FindImport(const void* list, const char* module,
                                const char* method) const {
    return imports_.Find(list, module, method);
  }
  void AddImport(const void* list, const ImportEntry* entry) {
    imports_.Add(list, entry);
  }

  // The document's root element when it has this name.
  bool FindRoot(const char* name, XmlElement* root) {
    return FindRootElement(&document.source, root, name,
                           &document.elements) == 0;
  }

  uint32_t OffsetOf(const XmlElement* element) const {
    return document.OffsetOf(element);
  }
  // The element a failure inside the scope is reported at.
  ElementScope Scope(const XmlElement* element) {
    return ElementScope(diag, OffsetOf(element), document.EndOf(element));
  }

 private:
  // Passes a text copy through, printing the allocation line when it is
  // null because the pool refused it since `refusedBefore`.
  char* NoteCopy(char* copy, uint32_t refusedBefore);

  ImportIndex imports_;
};

// A zero-filled record from the pool, or null after the allocation line of
// the site.
template <class T, Msg kAllocFailed>
T* NewRecord(ReaderContext& ctx) {
  T* record = ctx.pool.New<T>();
  if (record == nullptr) ctx.diag.Report<kAllocFailed>();
  return record;
}

}  // namespace zemc

#endif  // ZEMC_READ_READER_CONTEXT_H_
