#include "read/import_index.h"

#include <cstring>

#include "base/huge_pages.h"

namespace zemc {
namespace {

// FNV-1a over the bytes of a text, going on from `hash`.
uint64_t HashText(uint64_t hash, const char* text) {
  for (; *text != '\0'; ++text) {
    hash = (hash ^ static_cast<unsigned char>(*text)) * 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

size_t ImportIndex::HashOf(const void* list, const char* module,
                           const char* method) {
  uint64_t hash = 0xCBF29CE484222325ull ^ reinterpret_cast<uintptr_t>(list);
  hash = HashText(hash, module);
  hash = (hash ^ 0xFF) * 0x100000001B3ull;  // between the two texts
  hash = HashText(hash, method);
  return static_cast<size_t>(hash ^ hash >> 29);
}

ImportIndex::~ImportIndex() { FreeZeroed(slots_, size_ * sizeof(Slot)); }

size_t ImportIndex::SlotOf(const void* list, const char* module,
                           const char* method) const {
  const size_t mask = size_ - 1;
  for (size_t i = HashOf(list, module, method) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.list == nullptr) return i;
    if (slot.list == list && std::strcmp(slot.entry->Module, module) == 0 &&
        std::strcmp(slot.entry->Method, method) == 0) {
      return i;
    }
  }
}

const ImportEntry* ImportIndex::Find(const void* list, const char* module,
                                     const char* method) const {
  if (used_ == 0) return nullptr;
  return slots_[SlotOf(list, module, method)].entry;
}

void ImportIndex::Add(const void* list, const ImportEntry* entry) {
  // Without the memory to grow, the pair goes unindexed: a later equal
  // pair is then registered once more, which imports it twice.
  if (2 * (used_ + 1) > size_ && !Grow()) return;
  Slot& slot = slots_[SlotOf(list, entry->Module, entry->Method)];
  if (slot.list != nullptr) return;  // added before: the first entry stays
  slot = {list, entry};
  ++used_;
}

bool ImportIndex::Grow() {
  const size_t size = size_ == 0 ? 256 : 2 * size_;
  auto* slots = static_cast<Slot*>(AllocateZeroed(size * sizeof(Slot)));
  if (slots == nullptr) return false;
  const size_t mask = size - 1;
  for (size_t k = 0; k < size_; ++k) {
    const Slot& slot = slots_[k];
    if (slot.list == nullptr) continue;
    size_t i = HashOf(slot.list, slot.entry->Module, slot.entry->Method) & mask;
    while (slots[i].list != nullptr) i = (i + 1) & mask;
    slots[i] = slot;
  }
  FreeZeroed(slots_, size_ * sizeof(Slot));
  slots_ = slots;
  size_ = size;
  return true;
}

}  // namespace zemc
