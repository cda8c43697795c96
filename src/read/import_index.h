// The import entries registered in each list so far, found by their
// (module, method) pair. A node list registers one import per pair:
// looking the pair up here keeps the registration from walking the whole
// list every time.
//
// An open-addressed table of small slots: a compile registers tens of
// thousands of pairs, and both a node per pair and wide slots cost more in
// fresh pages than the lookups themselves.
#ifndef ZEMC_READ_IMPORT_INDEX_H_
#define ZEMC_READ_IMPORT_INDEX_H_

#include <cstddef>
#include <cstdint>

#include "model/project.h"

namespace zemc {

class ImportIndex {
 public:
  ImportIndex() = default;
  ~ImportIndex();
  ImportIndex(const ImportIndex&) = delete;
  ImportIndex& operator=(const ImportIndex&) = delete;

  // The entry of the pair in the list, or null when none was added. The
  // texts are compared by their bytes, the list by address.
  const ImportEntry* Find(const void* list, const char* module,
                          const char* method) const;
  // Adds an entry whose pair Find did not find. The entry must outlive
  // the index unchanged.
  void Add(const void* list, const ImportEntry* entry);

 private:
  struct Slot {
    const void* list;  // null: an empty slot
    const ImportEntry* entry;
  };

  static size_t HashOf(const void* list, const char* module,
                       const char* method);
  // The slot of the pair, or the empty slot where it would go.
  size_t SlotOf(const void* list, const char* module, const char* method) const;
  // False when the memory is refused; the table then stays as it was.
  bool Grow();

  Slot* slots_ = nullptr;
  size_t size_ = 0;  // slots, a power of two
  size_t used_ = 0;
};

}  // namespace zemc

#endif  // ZEMC_READ_IMPORT_INDEX_H_
