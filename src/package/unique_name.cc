#include "package/unique_name.h"

#include <cstdio>

#include "model/package.h"

namespace zemc {

namespace {

// One step of the generator: the new state, and bits 16 to 30 of it as the
// drawn value (0 to 32767).
uint32_t Draw(uint32_t* state) {
  *state = *state * 214013u + 2531011u;
  return (*state >> 16) & 0x7FFFu;
}

}  // namespace

char* FormatUniqueName(char* buffer, uint32_t seed) {
  uint32_t state = seed;
  uint32_t first = Draw(&state);
  uint32_t second = Draw(&state);
  std::snprintf(buffer, kUniqueNameSize, "F%X%X", first, second);
  return buffer;
}

char* MakeUniqueName(char* buffer, uint32_t seed, UniqueNameSet* given) {
  // Names are spread over far more values than a document has
  // components, so a clash is rare and the next seed nearly always frees it.
  for (;; ++seed) {
    FormatUniqueName(buffer, seed);
    if (given->insert(buffer).second) return buffer;
  }
}

}  // namespace zemc
