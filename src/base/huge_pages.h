// Large buffers that are filled front to back (the source text, the pool's
// blocks) fault in one page at a time; on 4 KB pages that costs far more
// than the filling itself. Advising huge pages makes it one fault per 2 MB.
#ifndef ZEMC_BASE_HUGE_PAGES_H_
#define ZEMC_BASE_HUGE_PAGES_H_

#include <cstdint>

namespace zemc {

// Advises huge pages for the whole huge pages inside [memory, memory +
// size), before they are first touched. Buffers below two huge pages, and
// systems without the feature, are left as they are: the advice never
// changes what the memory holds.
void AdviseHugePages(void* memory, uint64_t size);

}  // namespace zemc

#endif  // ZEMC_BASE_HUGE_PAGES_H_
