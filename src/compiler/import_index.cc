/*
 * Keeps a hash table with open addressing that leads from a list address and two texts to the
 * entry first added for them. Find and Add share one probe, SlotOf, which stops at the matching
 * slot or at the first empty one; Add grows the table beforehand, so there is an empty slot to end
 * on. Entries are held by pointer and their texts are read again on later comparisons and on
 * growth, so they must stay alive and unchanged.
 */
#include "compiler/import_index.h"

#include <cstring>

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
  // Without this step ("ab", "c") and ("a", "bc") would feed in the same bytes and get the same
  // hash.
  hash = (hash ^ 0xFF) * 0x100000001B3ull;  // between the two texts
  hash = HashText(hash, method);
  // The slot comes from the low bits, so higher bits are folded into them.
  return static_cast<size_t>(hash ^ hash >> 29);
}

size_t ImportIndex::SlotOf(const void* list, const char* module,
                           const char* method) const {
  // The size is a power of two, so the mask wraps the probe round. With no slots the mask would be
  // all ones, which is why Find returns early on an empty index.
  const size_t mask = slots_.size() - 1;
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
  // At least half the slots stay empty: with 256 slots the 129th entry gives 258 > 256 and doubles
  // them. This comes before SlotOf because growing moves the slots.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(list, entry->Module, entry->Method)];
  if (slot.list != nullptr) return;  // added before: the first entry stays
  slot = {list, entry};
  ++used_;
}

void ImportIndex::Grow() {
  std::vector<Slot> old(slots_.empty() ? 256 : 2 * slots_.size(), Slot{});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.list == nullptr) continue;
    // The pairs in the old table are distinct, so the probe looks for an empty slot and compares
    // no texts.
    size_t i = HashOf(slot.list, slot.entry->Module, slot.entry->Method) & mask;
    while (slots_[i].list != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace zemc
