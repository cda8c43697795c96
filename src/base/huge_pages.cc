/*
 * Hands out large buffers aligned to 2 MB and advises the kernel to back them with huge pages,
 * leaving small requests to malloc or calloc. For zeroed tables the size alone decides between
 * mapping and heap, and nothing records the choice, so FreeZeroed must get the size given to
 * AllocateZeroed.
 */
#include "base/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace zemc {
namespace {

uint64_t RoundUp(uint64_t n, uint64_t unit) {
  return (n + unit - 1) / unit * unit;
}

void AdviseHugePages(void* memory, uint64_t size) {
#ifdef MADV_HUGEPAGE
  madvise(memory, RoundUp(size, kHugePageSize), MADV_HUGEPAGE);
#else
  (void)memory;
  (void)size;
#endif
}

bool IsMappedTable(uint64_t size) { return size >= kHugePageSize / 4; }

}  // namespace

void* AllocateHugeAligned(uint64_t size) {
  // A small buffer would take a whole huge page at its first touch.
  if (size < kHugePageSize) return std::malloc(size);
  void* memory = nullptr;
  // The advice covers whole huge pages, so the buffer is rounded up as well; otherwise the advice
  // would reach into neighbouring heap memory.
  if (posix_memalign(&memory, kHugePageSize, RoundUp(size, kHugePageSize)) !=
      0) {
    return nullptr;
  }
  AdviseHugePages(memory, size);
  return memory;
}

void* MapZeroed(uint64_t size) {
  const uint64_t length = RoundUp(size, kHugePageSize);
  // Map one huge page more than needed and cut the unaligned ends off.
  void* mapped = mmap(nullptr, length + kHugePageSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto begin = reinterpret_cast<uintptr_t>(mapped);
  // For a 2 MB length mapped at 5 MB, the range ends at 9 MB: 5 to 6 and 8 to 9 are cut off,
  // leaving 6 to 8.
  uintptr_t aligned = RoundUp(begin, kHugePageSize);
  if (aligned > begin) munmap(mapped, aligned - begin);
  uintptr_t tail = aligned + length;
  uintptr_t end = begin + length + kHugePageSize;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  auto* memory = reinterpret_cast<void*>(aligned);
  AdviseHugePages(memory, length);
  return memory;
}

void UnmapZeroed(void* memory, uint64_t size) {
  if (memory != nullptr) munmap(memory, RoundUp(size, kHugePageSize));
}

void* AllocateZeroed(uint64_t size) {
  return IsMappedTable(size) ? MapZeroed(size) : std::calloc(1, size);
}

void FreeZeroed(void* memory, uint64_t size) {
  if (IsMappedTable(size)) {
    UnmapZeroed(memory, size);
  } else {
    std::free(memory);
  }
}

}  // namespace zemc
