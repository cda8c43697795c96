#include "xml/xml_element.h"

#include <algorithm>
#include <cstring>

namespace zemc {
namespace {

using element_chars::IsBlank;

// The byte at `p` as unsigned.
inline unsigned char At(const char* p) {
  return static_cast<unsigned char>(*p);
}

// The first `byte` in [p, end) that no byte 0 precedes, or null: a 0 ends
// the range.
const char* FindByte(const char* p, const char* end, char byte) {
  if (p >= end) return nullptr;
  size_t span = static_cast<size_t>(end - p);
  const char* found = static_cast<const char*>(std::memchr(p, byte, span));
  size_t searched = found != nullptr ? static_cast<size_t>(found - p) : span;
  if (std::memchr(p, '\0', searched) != nullptr) return nullptr;
  return found;
}

// Whether a tag of this name can be found at all: a byte that no name has
// fails every comparison, and a byte 0 lies beyond the end of any range.
bool IsSearchableName(const char* name, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (name[i] == '\0' || !IsNameChar(At(name + i))) return false;
  }
  return true;
}

// What a scan looks for: the two or three bytes that open its tag ('<' and
// the name's first bytes for a start tag, "</" and the name's first byte
// for an end tag), then the whole name.
struct Pattern {
  unsigned char lead[3];
  int leadLength;
  const char* name;
  uint32_t nameLength;
  uint32_t nameOffset;  // bytes of the tag before the name: 1 or 2
};

// A document is scanned many times over (every element's end tag search
// covers its whole content), so the scans test sixteen places at a time.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef signed char Mask16 __attribute__((vector_size(16)));  // 0 or -1 each

Bytes16 Load16(const char* p) {
  Bytes16 bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

Bytes16 Splat(unsigned char c) {
  Bytes16 bytes;
  for (int i = 0; i < 16; ++i) bytes[i] = c;
  return bytes;
}

// Finds the first place where the pattern's lead begins or a byte 0
// stands, testing sixteen places at a time.
class LeadFinder {
 public:
  explicit LeadFinder(const Pattern& pattern)
      : pattern_(pattern),
        first_(Splat(pattern.lead[0])),
        second_(Splat(pattern.lead[1])),
        third_(Splat(pattern.lead[pattern.leadLength - 1])) {}

  // The first such place in [p, end), or `end`.
  const char* Find(const char* p, const char* end) const {
    // Most of a long range holds nothing: it is passed over sixty-four
    // places at a time, and only the step with a find is looked into.
    // A byte 0 among them shows in their least byte.
    while (end - p >= 48 + kStepRead) {
      const Bytes16 a = Load16(p), b = Load16(p + 16), c = Load16(p + 32),
                    d = Load16(p + 48);
      const Bytes16 least = Least(Least(a, b), Least(c, d));
      if (!None(LeadHits(a, p) | LeadHits(b, p + 16) | LeadHits(c, p + 32) |
                LeadHits(d, p + 48) | (least == Splat(0)))) {
        break;
      }
      p += 64;
    }
    for (; end - p >= kStepRead; p += 16) {
      Mask16 hits = Hits(p);
      if (!None(hits)) return p + First(hits, p);
    }
    // The last places go through a copy padded with zeros: no lead holds
    // a byte 0, so a padding byte can only be found as a 0 beyond the end.
    char block[16 + kStepRead] = {};
    auto left = static_cast<int>(end - p);
    std::memcpy(block, p, static_cast<size_t>(left));
    for (int at = 0; at < left; at += 16) {
      Mask16 hits = Hits(block + at);
      if (None(hits)) continue;
      int i = at + First(hits, block + at);
      return i < left ? p + i : end;
    }
    return end;
  }

 private:
  static constexpr int kStepRead = 18;  // sixteen places and two bytes more

  // The places among the sixteen from `q` that qualify.
  Mask16 Hits(const char* q) const {
    Bytes16 at = Load16(q);
    return LeadHits(at, q) | (at == Splat(0));
  }

  // The places among the sixteen from `q` (whose bytes are `at`) where the
  // lead begins.
  Mask16 LeadHits(Bytes16 at, const char* q) const {
    Mask16 hits = (at == first_) & (Load16(q + 1) == second_);
    if (pattern_.leadLength == 3) hits &= Load16(q + 2) == third_;
    return hits;
  }

  static Bytes16 Least(Bytes16 a, Bytes16 b) { return a < b ? a : b; }

  static bool None(Mask16 hits) {
    uint64_t low, high;
    std::memcpy(&low, &hits, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&hits) + 8, 8);
    return (low | high) == 0;
  }

  // The first of the places in `hits` (not none), counted from `q`.
  int First(Mask16 hits, const char* q) const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    (void)q;
    uint64_t low, high;
    std::memcpy(&low, &hits, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&hits) + 8, 8);
    return low != 0 ? __builtin_ctzll(low) / 8 : 8 + __builtin_ctzll(high) / 8;
#else
    (void)hits;
    int i = 0;
    while (q[i] != '\0' && !LeadsAt(q + i)) ++i;
    return i;
#endif
  }

  bool LeadsAt(const char* q) const {
    for (int i = 0; i < pattern_.leadLength; ++i) {
      if (At(q + i) != pattern_.lead[i]) return false;
    }
    return true;
  }

  const Pattern& pattern_;
  const Bytes16 first_;
  const Bytes16 second_;
  const Bytes16 third_;
};

// Whether the whole name follows the tag's opening at `open`.
bool NameAt(const char* open, const char* end, const Pattern& pattern) {
  const char* name = open + pattern.nameOffset;
  if (static_cast<size_t>(end - name) < pattern.nameLength) return false;
  for (uint32_t i = 0; i < pattern.nameLength; ++i) {
    if (name[i] != pattern.name[i]) return false;
  }
  return true;
}

// The scans compare a candidate tag byte by byte and, at the first byte
// that fails, go on scanning from the byte after it: that byte itself is
// passed over even when it is a '<'. For a start tag the byte after a whole
// name that ends nothing ("<Name<") is passed over the same way.
//
// The tag opening `at` is such a byte when the '<' before it opened a
// candidate whose name comparison ran up to `at`. Returns that '<', or null.
const char* PassedOverBy(const char* begin, const char* at,
                         const Pattern& pattern) {
  // Only bytes of the name, and the '/' of an end tag, lie between, and
  // the name holds no '<'; most tags follow a blank or a '>' and end here.
  const size_t reach =
      std::min<size_t>(static_cast<size_t>(at - begin), pattern.nameLength + 1);
  size_t back = 1;
  for (; back <= reach; ++back) {
    unsigned char c = At(at - back);
    if (c == '<') break;
    if (!IsNameChar(c) && c != '/') return nullptr;
  }
  if (back > reach) return nullptr;
  const char* open = at - back;
  if (pattern.nameOffset == 2 && (open + 1 == at || open[1] != '/')) {
    return nullptr;  // no end tag opens there
  }
  const char* name = open + pattern.nameOffset;
  auto matched = static_cast<uint32_t>(at - name);
  // An end tag whose whole name matched ends the scan, whatever follows.
  uint32_t longest =
      pattern.nameOffset == 2 ? pattern.nameLength - 1 : pattern.nameLength;
  if (matched > longest) return nullptr;
  if (std::memcmp(name, pattern.name, matched) != 0) return nullptr;
  return open;
}

// The last tag opening a scan judged, and whether it was arrived at.
struct Judged {
  const char* at = nullptr;
  bool arrives = false;
};

// Whether a scan from `begin` arrives at the tag opening `open` rather than
// passing over it. Whether the '<' that would pass over it was itself
// arrived at depends on the bytes before that one, and so on: `open` is
// arrived at when the chain behind it is of even length. The chain is
// followed back only to the opening judged last, which it cannot pass
// (every step goes to the nearest '<'), so a scan walks each '<' once.
bool Arrives(const char* begin, const char* open, const Pattern& pattern,
             Judged* judged) {
  bool odd = false;  // an odd number of steps back from `open`
  bool arrives = true;
  for (const char* p = open;;) {
    const char* behind = PassedOverBy(begin, p, pattern);
    if (behind == nullptr) {
      arrives = !odd;
      break;
    }
    odd = !odd;
    if (behind == judged->at) {
      arrives = judged->arrives != odd;
      break;
    }
    p = behind;
  }
  judged->at = open;
  judged->arrives = arrives;
  return arrives;
}

// The first tag of the pattern's name in [from, end) that the scan from
// `begin` arrives at, or null when a byte 0 or the end of the range comes
// first. `judged` carries over between the calls of one scan.
const char* FindTag(const char* begin, const char* from, const char* end,
                    const Pattern& pattern, Judged* judged) {
  const LeadFinder finder(pattern);
  for (const char* p = from;;) {
    const char* open = finder.Find(p, end);
    if (open == end || *open == '\0') return nullptr;
    p = open + 1;
    if (NameAt(open, end, pattern) && Arrives(begin, open, pattern, judged)) {
      return open;
    }
  }
}

struct StartTag {
  const char* end;         // first byte after the tag
  const char* attributes;  // attribute text, or null
  const char* attributesEnd;
  bool selfClosing;
};

// After a matched name at `p`: where the tag ends. False when the candidate
// is dropped; `resume` then says where scanning goes on.
bool ReadTagRest(const char* p, const char* end, StartTag* tag,
                 const char** resume) {
  *resume = p + 1;
  if (p >= end || *p == '\0') {
    *resume = end;
    return false;
  }
  if (*p == '>') {
    *tag = {p + 1, nullptr, nullptr, false};
    return true;
  }
  if (*p == '/') {
    if (p + 1 >= end || p[1] != '>') return false;
    *tag = {p + 2, nullptr, nullptr, true};
    return true;
  }
  if (!IsBlank(At(p))) return false;
  const char* section = p + 1;
  const char* close = FindByte(section, end, '>');
  if (close == nullptr) {
    *resume = end;
    return false;
  }
  bool selfClosing = close > section && close[-1] == '/';
  const char* textEnd = selfClosing ? close - 1 : close;
  while (section < textEnd && IsBlank(At(section))) ++section;
  *tag = {close + 1, section, textEnd, selfClosing};
  return true;
}

}  // namespace

void CompleteSelfClosing(XmlElement* element) {
  element->hasEndTag = 1;
  element->endTagOffset = element->startTagOffset;
  element->endTagLength = element->startTagLength;
  element->hasContent = 1;
  element->contentOffset = 0;
  element->contentLength = 0;
}


int FindStartTag(XmlElement* element, const char* name, uint32_t nameLength) {
  if (element == nullptr || name == nullptr || nameLength == 0) return 0;
  if (element->valid != 1 || element->text == nullptr) return 0;
  if (element->textLength < uint64_t{nameLength} + 2) return 0;
  element->nameLength = nameLength;
  const char* begin = element->text;
  const char* end = begin + element->textLength;
  // Declarations, comments and processing instructions never start an
  // element, and neither does a '<' before a digit: a name that begins
  // with a digit is never found.
  if (!IsSearchableName(name, nameLength) || IsDigit(At(name))) return 0;

  const Pattern pattern = {
      {'<', static_cast<unsigned char>(name[0]),
       static_cast<unsigned char>(nameLength > 1 ? name[1] : name[0])},
      nameLength > 1 ? 3 : 2,
      name,
      nameLength,
      1};
  const char* open = nullptr;
  StartTag tag = {};
  Judged judged;
  for (const char* p = begin;; p = open + 1) {
    open = FindTag(begin, p, end, pattern, &judged);
    if (open == nullptr) return 0;
    const char* resume = nullptr;
    if (ReadTagRest(open + 1 + nameLength, end, &tag, &resume)) break;
    if (resume >= end) return 0;
  }

  element->hasStartTag = 1;
  element->startTagOffset = static_cast<uint32_t>(open - begin);
  element->startTagLength = static_cast<uint32_t>(tag.end - open);
  if (tag.selfClosing) {
    element->selfClosing = 1;
    CompleteSelfClosing(element);
  }
  if (tag.attributes == nullptr || tag.attributesEnd == tag.attributes) {
    return 1;
  }
  element->hasAttributes = 1;
  element->attributeCount = 0;
  element->attributeOffset = static_cast<uint32_t>(tag.attributes - begin);
  element->attributeLength =
      static_cast<uint32_t>(tag.attributesEnd - tag.attributes);
  return CountAttributes(element);
}

int FindEndTag(XmlElement* element) {
  if (element == nullptr || element->valid != 1 || element->hasStartTag != 1) {
    return 0;
  }
  if (element->text == nullptr) return 0;
  uint64_t contentStart =
      uint64_t{element->startTagOffset} + element->startTagLength;
  if (contentStart > element->textLength) return 0;
  if (uint64_t{element->startTagOffset} + 1 + element->nameLength >
      element->textLength) {
    return 0;
  }
  uint64_t room = element->textLength - contentStart;
  if (room < uint64_t{element->nameLength} + 3) return 0;
  if (element->selfClosing == 1) {
    CompleteSelfClosing(element);
    return 1;
  }

  const char* content = element->text + contentStart;
  const char* end = content + room;
  const char* name = element->text + element->startTagOffset + 1;
  const uint32_t n = element->nameLength;
  if (!IsSearchableName(name, n)) return 0;
  const Pattern pattern = {
      {'<', '/', static_cast<unsigned char>(name[0])}, 3, name, n, 2};
  Judged judged;
  const char* open = FindTag(content, content, end, pattern, &judged);
  if (open == nullptr) return 0;
  // The first end tag of the name decides: a longer name or stray bytes
  // before its '>' end the search instead of being passed over.
  const char* q = open + 2 + n;
  if (q >= end || !IsTagDelimiter(At(q))) return 0;
  while (q < end && IsBlank(At(q))) ++q;
  if (q >= end || *q != '>') return 0;

  element->hasEndTag = 1;
  element->endTagOffset = static_cast<uint32_t>(open - element->text);
  element->endTagLength = static_cast<uint32_t>(q + 1 - open);
  element->hasContent = 1;
  element->contentOffset = static_cast<uint32_t>(contentStart);
  element->contentLength = static_cast<uint32_t>(open - content);
  return 1;
}

int CountAttributes(XmlElement* element) {
  if (element == nullptr || element->valid != 1 ||
      element->hasAttributes != 1 || element->attributeLength == 0) {
    return 0;
  }
  if (element->text == nullptr ||
      uint64_t{element->attributeOffset} + element->attributeLength >
          element->textLength) {
    return 0;
  }
  const char* text = element->text + element->attributeOffset;
  const uint32_t n = element->attributeLength;
  // Each '=' must be followed by a value in double quotes: after an '=' the
  // walk runs on to the quote that makes the quote count even.
  uint32_t equals = 0;
  uint32_t quotes = 0;
  uint32_t i = 0;
  while (i < n) {
    if (text[i++] != '=') continue;
    ++equals;
    while (i < n) {
      if (text[i++] == '"' && ++quotes % 2 == 0) break;
    }
  }
  if (equals == 0 || quotes == 0 || quotes % 2 != 0 || quotes / 2 != equals) {
    return 0;
  }
  element->attributeCount = equals;
  return 1;
}

}  // namespace zemc
