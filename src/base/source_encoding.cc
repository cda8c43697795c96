#include "base/source_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zemc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(const char* p, const char* end, const char* prefix) {
  size_t n = std::strlen(prefix);
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

bool HasUtf8Mark(const char* text, uint32_t length) {
  return StartsWith(text, text + length, "\xEF\xBB\xBF");
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool NamesUtf8(const char* value, const char* end) {
  std::string name;
  for (const char* p = value; p < end; ++p) name += Lower(*p);
  return name == "utf-8" || name == "utf8";
}

// The value of the encoding pseudo-attribute in [p, end), the declaration's
// text after "<?xml"; false when there is none.
bool FindEncodingValue(const char* p, const char* end, const char** value,
                       const char** valueEnd) {
  for (; p + 8 <= end; ++p) {
    if (!IsBlank(p[-1]) || std::memcmp(p, "encoding", 8) != 0) continue;
    const char* q = p + 8;
    while (q < end && IsBlank(*q)) ++q;
    if (q == end || *q != '=') continue;
    ++q;
    while (q < end && IsBlank(*q)) ++q;
    if (q == end || (*q != '"' && *q != '\'')) return false;
    const char* close =
        static_cast<const char*>(std::memchr(q + 1, *q, end - q - 1));
    if (close == nullptr) return false;
    *value = q + 1;
    *valueEnd = close;
    return true;
  }
  return false;
}

uint32_t LineAt(const char* text, uint32_t offset) {
  uint32_t line = 1;
  for (uint32_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// Offset of the first byte from 0x80 up at or after `i`, or `length`. The
// markup is ASCII, so most of a document is passed over a word at a time.
uint32_t SkipAscii(const unsigned char* s, uint32_t i, uint32_t length) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; length - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, s + i, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (i < length && s[i] < 0x80) ++i;
  return i;
}

bool HasHighBytes(const char* text, uint32_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  return SkipAscii(s, 0, length) < length;
}

// The length of the UTF-8 sequence at text[i], or 0 when it is malformed:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
uint32_t Utf8SequenceLength(const unsigned char* s, uint32_t left) {
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  uint32_t n = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < n) return 0;
  if (s[1] < low || s[1] > high) return 0;
  for (uint32_t k = 2; k < n; ++k) {
    if (s[k] < 0x80 || s[k] > 0xBF) return 0;
  }
  return n;
}

uint32_t FindInvalidUtf8(const char* text, uint32_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  uint32_t i = 0;
  while (i < length) {
    uint32_t n = Utf8SequenceLength(s + i, length - i);
    if (n == 0) return i;
    i += n;
  }
  return length;
}

// Which well-shaped GBK pairs (a lead byte 0x81 to 0xFE, then a byte 0x40
// to 0xFE other than 0x7F) iconv's table assigns, one bit each. A document
// holds millions of pairs but only these 23,940 kinds, so iconv is asked
// about every kind once instead of about every pair of the text.
class AssignedGbkPairs {
 public:
  AssignedGbkPairs();
  bool ready() const { return ready_; }
  bool Has(unsigned char lead, unsigned char trail) const {
    const unsigned index = static_cast<unsigned>(lead) << 8 | trail;
    return (bits_[index / 64] >> (index % 64) & 1) != 0;
  }

 private:
  void Set(const unsigned char* pair) {
    const unsigned index = static_cast<unsigned>(pair[0]) << 8 | pair[1];
    bits_[index / 64] |= uint64_t{1} << (index % 64);
  }

  bool ready_ = false;  // false when iconv has no GBK
  uint64_t bits_[65536 / 64] = {};
};

AssignedGbkPairs::AssignedGbkPairs() {
  std::string pairs;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(trail);
    }
  }
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  const auto* base = reinterpret_cast<const unsigned char*>(pairs.data());
  char* in = &pairs[0];
  size_t inLeft = pairs.size();
  char scratch[4096];
  while (inLeft > 0) {
    char* start = in;
    char* outPtr = scratch;
    size_t outLeft = sizeof scratch;
    size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Every pair before the place iconv stopped was converted.
    for (char* p = start; p < in; p += 2) {
      Set(base + (p - pairs.data()));
    }
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // An unassigned pair: its bit stays clear.
    in += 2;
    inLeft -= 2;
  }
  iconv_close(cd);
  ready_ = true;
}

// Runs the text through iconv; returns the offset of the first sequence it
// refuses, or `length`. Converted bytes go to `out` when it is given.
uint32_t Convert(const char* to, const char* from, const char* text,
                 uint32_t length, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char scratch[4096];
  uint32_t refused = length;
  while (inLeft > 0) {
    char* outPtr = scratch;
    size_t outLeft = sizeof scratch;
    size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (out != nullptr) out->append(scratch, outPtr - scratch);
    if (done != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    refused = static_cast<uint32_t>(in - text);
    break;
  }
  iconv_close(cd);
  return refused;
}

EncodingFault Fault(EncodingFault::Kind kind, const char* text,
                    uint32_t offset) {
  EncodingFault fault;
  fault.kind = kind;
  fault.line = LineAt(text, offset);
  return fault;
}

EncodingFault ConvertUtf8(SourceBuffer* source) {
  const uint32_t mark = HasUtf8Mark(source->text, source->length) ? 3 : 0;
  const char* text = source->text + mark;
  const uint32_t length = source->length - mark;
  if (!HasHighBytes(text, length)) {
    std::memmove(source->text, text, length);
    source->length = length;
    return {};
  }
  uint32_t bad = FindInvalidUtf8(text, length);
  if (bad < length) return Fault(EncodingFault::kInvalidUtf8, text, bad);
  std::string gbk;
  gbk.reserve(length);
  bad = Convert("GBK", "UTF-8", text, length, &gbk);
  if (bad < length) return Fault(EncodingFault::kNotInGbk, text, bad);
  const uint32_t converted = static_cast<uint32_t>(gbk.size());
  bad = FindInvalidGbk(gbk.data(), converted);
  if (bad < converted) return Fault(EncodingFault::kNotInGbk, gbk.data(), bad);
  // GBK never takes more bytes than UTF-8 for the same character.
  std::memcpy(source->text, gbk.data(), converted);
  source->length = converted;
  return {};
}

}  // namespace

SourceCharset DeclaredCharset(const char* text, uint32_t length) {
  if (text == nullptr) return SourceCharset::kGbk;
  if (HasUtf8Mark(text, length)) return SourceCharset::kUtf8;
  const char* end = text + length;
  const char* p = text;
  while (p < end && IsBlank(*p)) ++p;
  if (!StartsWith(p, end, "<?xml")) return SourceCharset::kGbk;
  p += 5;
  const char* close = p;
  while (close < end && !StartsWith(close, end, "?>")) ++close;
  if (close == end) return SourceCharset::kGbk;
  const char* value = nullptr;
  const char* valueEnd = nullptr;
  if (FindEncodingValue(p, close, &value, &valueEnd) &&
      NamesUtf8(value, valueEnd)) {
    return SourceCharset::kUtf8;
  }
  return SourceCharset::kGbk;
}

// GBK's shape breaks at a byte 0x80 or 0xFF on its own, or at a lead byte
// without a second byte 0x40 to 0xFE (other than 0x7F); iconv would take a
// lone 0x80 for the euro sign, which Python's GBK does not know. A
// well-shaped pair may still be unassigned.
uint32_t FindInvalidGbk(const char* text, uint32_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  uint32_t i = SkipAscii(s, 0, length);
  if (i == length) return length;
  const AssignedGbkPairs assigned;
  if (!assigned.ready()) return 0;
  while (i < length) {
    const unsigned char c = s[i];
    if (c == 0x80 || c == 0xFF || i + 1 == length) return i;
    const unsigned char trail = s[i + 1];
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return i;
    if (!assigned.Has(c, trail)) return i;
    i += 2;
    // GBK characters come in runs (descriptions): the next byte decides
    // before any skipping of ASCII starts.
    if (i < length && s[i] < 0x80) i = SkipAscii(s, i, length);
  }
  return length;
}

EncodingFault TakeSourceAsGbk(SourceBuffer* source) {
  if (source == nullptr || source->text == nullptr) return {};
  if (DeclaredCharset(source->text, source->length) == SourceCharset::kUtf8) {
    return ConvertUtf8(source);
  }
  uint32_t bad = FindInvalidGbk(source->text, source->length);
  if (bad < source->length) {
    return Fault(EncodingFault::kInvalidGbk, source->text, bad);
  }
  return {};
}

std::string Utf8FromGbk(const char* text, size_t length) {
  std::string utf8;
  if (text == nullptr) return utf8;
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  utf8.reserve(length + length / 2);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char scratch[4096];
  while (inLeft > 0) {
    char* outPtr = scratch;
    size_t outLeft = sizeof scratch;
    size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    utf8.append(scratch, outPtr - scratch);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A sequence iconv refuses (or one cut short at the end) loses its
    // first byte only; the rest may still start a character.
    utf8 += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  return utf8;
}

std::string Utf8FromGbk(const char* text) {
  return text != nullptr ? Utf8FromGbk(text, std::strlen(text)) : std::string();
}

}  // namespace zemc
