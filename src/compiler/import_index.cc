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

uint64_t ImportIndex::HashOf(const void* list, const char* module,
                             const char* method) {
  uint64_t hash = 0xCBF29CE484222325ull ^ reinterpret_cast<uintptr_t>(list);
  hash = HashText(hash, module);
  hash = (hash ^ 0xFF) * 0x100000001B3ull;  // between the two texts
  return HashText(hash, method);
}

const ImportIndex::Slot* ImportIndex::FindSlot(const void* list,
                                               const char* module,
                                               const char* method,
                                               uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.list == nullptr) return &slot;
    if (slot.hash == hash && slot.list == list &&
        std::strcmp(slot.module, module) == 0 &&
        std::strcmp(slot.method, method) == 0) {
      return &slot;
    }
  }
}

const uint32_t* ImportIndex::Find(const void* list, const char* module,
                                  const char* method) const {
  if (used_ == 0) return nullptr;
  const Slot* slot = FindSlot(list, module, method, HashOf(list, module, method));
  return slot->list != nullptr ? &slot->form : nullptr;
}

void ImportIndex::Add(const void* list, const char* module, const char* method,
                      uint32_t form) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const uint64_t hash = HashOf(list, module, method);
  auto* slot = const_cast<Slot*>(FindSlot(list, module, method, hash));
  if (slot->list != nullptr) return;  // added before: the first form stays
  *slot = {list, module, method, hash, form};
  ++used_;
}

void ImportIndex::Grow() {
  std::vector<Slot> old(slots_.empty() ? 256 : 2 * slots_.size(), Slot{});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.list == nullptr) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].list != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace zemc
