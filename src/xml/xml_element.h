// Where one element lies inside a searched range of the loaded text.
//
// Every offset counts from `text`, the start of the range that was searched,
// not from the start of the document. The scanner knows start tags, end
// tags, self-closing tags and double-quoted attributes, nothing else of XML.
#ifndef ZEMC_XML_XML_ELEMENT_H_
#define ZEMC_XML_XML_ELEMENT_H_

#include <cstdint>

namespace zemc {

class ElementIndex;

struct XmlElement {
  uint32_t size;  // the record's own size, set by the owner
  uint32_t valid;
  const char* text;
  uint32_t textLength;
  uint32_t nameLength;
  uint32_t hasStartTag;
  uint32_t startTagOffset;
  uint32_t startTagLength;
  uint32_t hasAttributes;
  uint32_t attributeCount;
  uint32_t attributeOffset;
  uint32_t attributeLength;
  uint32_t hasEndTag;
  uint32_t endTagOffset;
  uint32_t endTagLength;
  uint32_t selfClosing;
  uint32_t hasContent;
  uint32_t contentOffset;
  uint32_t contentLength;
  // The document's index and this element's entry in it, when the lookup
  // that found the element could use one; null otherwise.
  const ElementIndex* index;
  uint32_t entry;
};

// A cleared record with its size set: the state every lookup starts from.
inline XmlElement EmptyElement() {
  XmlElement element = {};
  element.size = sizeof(XmlElement);
  return element;
}

namespace element_chars {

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
inline constexpr NameCharTable kNameChars;

}  // namespace element_chars

// Character classes of the scans (bytes compared as unsigned values).
inline bool IsTagDelimiter(unsigned char c) {
  return element_chars::IsBlank(c) || c == '>';
}
inline bool IsNameChar(unsigned char c) {
  return element_chars::kNameChars.value[c];
}
inline bool IsMarkupStart(unsigned char c) { return c == '?' || c == '!'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The two scans and the attribute check: 1 when found / well formed, else 0.
// A byte 0 inside a range ends the range.
int FindStartTag(XmlElement* element, const char* name, uint32_t nameLength);
int FindEndTag(XmlElement* element);
int CountAttributes(XmlElement* element);

// A self-closing tag is its own end tag and has empty content.
void CompleteSelfClosing(XmlElement* element);

// The number of name bytes from `p`, up to `end`.
inline uint32_t NameLengthAt(const char* p, const char* end) {
  const char* q = p;
  while (q < end && IsNameChar(static_cast<unsigned char>(*q))) ++q;
  return static_cast<uint32_t>(q - p);
}

}  // namespace zemc

#endif  // ZEMC_XML_XML_ELEMENT_H_
