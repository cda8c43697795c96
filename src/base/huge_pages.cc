#include "base/huge_pages.h"

#include <sys/mman.h>

namespace zemc {

void AdviseHugePages(void* memory, uint64_t size) {
#ifdef MADV_HUGEPAGE
  constexpr uint64_t kHugePage = 2 * 1024 * 1024;
  if (memory == nullptr || size < 2 * kHugePage) return;
  auto begin = reinterpret_cast<uintptr_t>(memory);
  uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
  uintptr_t last = (begin + size) / kHugePage * kHugePage;
  if (last > first) {
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)memory;
  (void)size;
#endif
}

}  // namespace zemc
