// Large buffers that are filled front to back (the source text, the pool's
// large blocks) fault in one page at a time; on 4 KB pages the faults cost
// more than the filling itself. These buffers are aligned to huge pages and
// advised to use them, which makes it one fault per 2 MB. Systems without
// huge pages take the advice as a no-op: it never changes what memory holds.
#ifndef ZEMC_BASE_HUGE_PAGES_H_
#define ZEMC_BASE_HUGE_PAGES_H_

#include <cstdint>

namespace zemc {

constexpr uint64_t kHugePageSize = 2 * 1024 * 1024;

// A heap buffer of `size` bytes (not cleared), to be returned with free();
// null when the heap refuses. From a huge page up it is aligned to one.
void* AllocateHugeAligned(uint64_t size);

// `size` zero bytes in fresh pages aligned to a huge page, paged in only
// as they are touched; null when refused. Returned with UnmapZeroed and
// the same size. Meant for a huge page or more.
void* MapZeroed(uint64_t size);
void UnmapZeroed(void* memory, uint64_t size);

// `size` zero bytes for a table written all over (a hash table): from a
// quarter of a huge page up they are mapped in huge pages, since page by
// page the faults cost more than the table's work; smaller ones come from
// the heap. Null when refused; returned with FreeZeroed and the same size.
void* AllocateZeroed(uint64_t size);
void FreeZeroed(void* memory, uint64_t size);

}  // namespace zemc

#endif  // ZEMC_BASE_HUGE_PAGES_H_
