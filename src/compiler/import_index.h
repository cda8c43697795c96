// The (list, module, method) pairs registered as imports so far, with the
// form each was first registered in. A node list registers one import per
// pair: looking the pair up here keeps the registration from walking the
// whole list every time.
//
// An open-addressed table: a compile registers hundreds of thousands of
// pairs, and a node-based map allocates once per pair.
#ifndef ZEMC_COMPILER_IMPORT_INDEX_H_
#define ZEMC_COMPILER_IMPORT_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zemc {

class ImportIndex {
 public:
  // The form of the pair (1: a component entry), or null when the pair was
  // not added. The texts are compared by their bytes, the list by address.
  const uint32_t* Find(const void* list, const char* module,
                       const char* method) const;
  // Adds a pair that Find did not find. The texts must outlive the index.
  void Add(const void* list, const char* module, const char* method,
           uint32_t form);

 private:
  struct Slot {
    const void* list;  // null: an empty slot
    const char* module;
    const char* method;
    uint64_t hash;
    uint32_t form;
  };

  static uint64_t HashOf(const void* list, const char* module,
                         const char* method);
  const Slot* FindSlot(const void* list, const char* module,
                       const char* method, uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace zemc

#endif  // ZEMC_COMPILER_IMPORT_INDEX_H_
