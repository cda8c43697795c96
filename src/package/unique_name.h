// The names that keep the node functions of different components apart in
// one script: "F" and two draws of the classic linear congruential
// generator in upper-case hexadecimal, e.g. "F1A27F0".
#ifndef ZEMC_PACKAGE_UNIQUE_NAME_H_
#define ZEMC_PACKAGE_UNIQUE_NAME_H_

#include <cstdint>
#include <string>
#include <unordered_set>

namespace zemc {

// The name one seed gives: the generator is seeded with `seed` and drawn
// twice. `buffer` holds kUniqueNameSize bytes.
char* FormatUniqueName(char* buffer, uint32_t seed);

// The names handed out so far in one compile.
using UniqueNameSet = std::unordered_set<std::string>;

// Fills `buffer` with the name of `seed`, or of the first seed after it
// whose name is still free, and records it in `given`. A repeated name
// would send one component's jumps into another's nodes, and the text
// alone is ambiguous ("F1A27F0" is 1A2,7F0 and 1A27,F0), so the check is
// on the text. Returns the buffer.
char* MakeUniqueName(char* buffer, uint32_t seed, UniqueNameSet* given);

}  // namespace zemc

#endif  // ZEMC_PACKAGE_UNIQUE_NAME_H_
