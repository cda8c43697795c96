#include "xml/xml_element.h"

#include <cstring>

namespace zemc {
namespace {

constexpr bool IsBlank(unsigned char c) {
  return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

// Bytes that cannot be part of a name: blanks and the printable ASCII
// punctuation other than '-', '.' and '_'.
constexpr bool ComputeNameChar(unsigned c) {
  if (IsBlank(static_cast<unsigned char>(c))) return false;
  if (c >= 0x21 && c <= 0x2C) return false;
  if (c == 0x2F || c == 0x60) return false;
  if (c >= 0x3A && c <= 0x40) return false;
  if (c >= 0x5B && c <= 0x5E) return false;
  if (c >= 0x7B && c <= 0x7E) return false;
  return true;
}

struct NameCharTable {
  bool value[256];
  constexpr NameCharTable() : value() {
    for (unsigned c = 0; c < 256; ++c) value[c] = ComputeNameChar(c);
  }
};
constexpr NameCharTable kNameChars;

// The byte at `p` as unsigned.
inline unsigned char At(const char* p) { return static_cast<unsigned char>(*p); }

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

// Compares the name with the bytes at p; returns null on a full match, else
// the first byte that failed (which may be `end`).
const char* MatchName(const char* p, const char* end, const char* name,
                      uint32_t n) {
  for (uint32_t i = 0; i < n; ++i, ++p) {
    if (p >= end || *p != name[i] || !IsNameChar(At(p))) return p;
  }
  return nullptr;
}

struct StartTag {
  const char* end;          // first byte after the tag
  const char* attributes;   // attribute text, or null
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

// A self-closing tag is its own end tag and has empty content.
void CompleteSelfClosing(XmlElement* element) {
  element->hasEndTag = 1;
  element->endTagOffset = element->startTagOffset;
  element->endTagLength = element->startTagLength;
  element->hasContent = 1;
  element->contentOffset = 0;
  element->contentLength = 0;
}

}  // namespace

bool IsTagDelimiter(unsigned char c) { return IsBlank(c) || c == '>'; }
bool IsNameChar(unsigned char c) { return kNameChars.value[c]; }
bool IsMarkupStart(unsigned char c) { return c == '?' || c == '!'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int FindStartTag(XmlElement* element, const char* name, uint32_t nameLength) {
  if (element == nullptr || name == nullptr || nameLength == 0) return 0;
  if (element->valid != 1 || element->text == nullptr) return 0;
  if (element->textLength < uint64_t{nameLength} + 2) return 0;
  element->nameLength = nameLength;
  const char* begin = element->text;
  const char* end = begin + element->textLength;

  const char* p = begin;
  const char* open = nullptr;
  StartTag tag = {};
  for (;;) {
    open = FindByte(p, end, '<');
    if (open == nullptr || open + 1 >= end) return 0;
    const char* first = open + 1;
    // Declarations, comments and processing instructions never start an
    // element, but the text behind their opening is scanned as usual.
    if (*first == '\0') return 0;
    if (IsDigit(At(first)) || IsMarkupStart(At(first))) {
      p = first;
      continue;
    }
    const char* failed = MatchName(first, end, name, nameLength);
    if (failed != nullptr) {
      if (failed >= end || *failed == '\0') return 0;
      p = failed + 1;
      continue;
    }
    const char* resume = nullptr;
    if (ReadTagRest(first + nameLength, end, &tag, &resume)) break;
    p = resume;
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
  const char* p = content;
  for (;;) {
    const char* open = FindByte(p, end, '<');
    if (open == nullptr || open + 1 >= end) return 0;
    const char* slash = open + 1;
    if (*slash != '/') {
      p = slash;
      continue;
    }
    const char* failed = MatchName(slash + 1, end, name, n);
    if (failed != nullptr) {
      if (failed >= end || *failed == '\0') return 0;
      p = failed + 1;
      continue;
    }
    // The first end tag of the name decides: a longer name or stray bytes
    // before its '>' end the search instead of being passed over.
    const char* q = slash + 1 + n;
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
