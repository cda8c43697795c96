// Bounds on the JSON the server reads (messages, zemls.json, coverage
// files): no text of the protocol nests deeper than a few dozen levels,
// and copying or freeing a value of a million levels would take the stack
// with it.
#ifndef ZEMC_LSP_JSON_LIMITS_H_
#define ZEMC_LSP_JSON_LIMITS_H_

#include <string>

namespace zemc {

constexpr int kMaxNesting = 256;

// Whether the JSON text nests arrays and objects deeper than kMaxNesting,
// brackets inside strings not counted.
bool NestsTooDeep(const std::string& text);

}  // namespace zemc

#endif  // ZEMC_LSP_JSON_LIMITS_H_
