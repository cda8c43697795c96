/*
 * Copies a text into a new string one character at a time, writing control bytes and, in UTF-8
 * mode, bytes that start no well-formed character as \xNN and leaving the rest unchanged.
 */
#include "base/one_line.h"

#include <cstdint>

namespace zemc {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of the well-formed UTF-8 character at `at`; 0 when none
// starts there (overlong forms and surrogates included).
size_t Utf8Length(std::string_view text, size_t at) {
  // Past the end this yields 0, which is no continuation byte, so a character cut off by the end
  // of the text gets length 0.
  const auto byte = [&](size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
  };
  const unsigned char lead = byte(0);
  const auto tail = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char second = byte(1);
    // After 0xE0 a second byte below 0xA0 would make an overlong form, after 0xED one above 0x9F a
    // surrogate: ED A0 80 gives 0.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) {
      return 0;
    }
    return tail(1) && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char second = byte(1);
    if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return 0;
    }
    return tail(1) && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

void AddEscaped(unsigned char c, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += kHex[c >> 4];
  *out += kHex[c & 0x0F];
}

}  // namespace

std::string OneLine(std::string_view text, LineBytes bytes) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length =
        bytes == LineBytes::kUtf8 && c >= 0x80 ? Utf8Length(text, i) : 1;
    // Only this one byte is escaped and the next is judged afresh, so EF followed by x keeps the
    // x.
    if (IsControl(c) || length == 0) {
      AddEscaped(c, &out);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace zemc
