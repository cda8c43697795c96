// atoi without undefined behaviour: optional blanks and sign, decimal
// digits up to the first other byte, saturated to the int32 range.
#ifndef ZEMC_BASE_NUMBER_H_
#define ZEMC_BASE_NUMBER_H_

#include <cstdint>

namespace zemc {

int32_t ParseInteger(const char* text);

}  // namespace zemc

#endif  // ZEMC_BASE_NUMBER_H_
