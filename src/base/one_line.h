// A message that quotes what a file or document holds stays one line and
// can never pass for another line: control characters (a line end, an
// ESC, a NUL) are written as \xNN, and so, in a UTF-8 message, is every
// byte that is not part of a UTF-8 character.
#ifndef ZEMC_BASE_ONE_LINE_H_
#define ZEMC_BASE_ONE_LINE_H_

#include <string>
#include <string_view>

namespace zemc {

enum class LineBytes { kAny, kUtf8 };

std::string OneLine(std::string_view text, LineBytes bytes);

}  // namespace zemc

#endif  // ZEMC_BASE_ONE_LINE_H_
