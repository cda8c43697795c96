// Where one element lies inside a searched range of the loaded text.
//
// Every offset counts from `text`, the start of the range that was searched,
// not from the start of the document. The scanner knows start tags, end
// tags, self-closing tags and double-quoted attributes, nothing else of XML.
#ifndef ZEMC_XML_XML_ELEMENT_H_
#define ZEMC_XML_XML_ELEMENT_H_

#include <cstdint>

namespace zemc {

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
};

// A cleared record with its size set: the state every lookup starts from.
inline XmlElement EmptyElement() {
  XmlElement element = {};
  element.size = sizeof(XmlElement);
  return element;
}

// Character classes of the scans (bytes compared as unsigned values).
bool IsTagDelimiter(unsigned char c);
bool IsNameChar(unsigned char c);
bool IsMarkupStart(unsigned char c);
bool IsDigit(unsigned char c);

// The two scans and the attribute check: 1 when found / well formed, else 0.
// A byte 0 inside a range ends the range.
int FindStartTag(XmlElement* element, const char* name, uint32_t nameLength);
int FindEndTag(XmlElement* element);
int CountAttributes(XmlElement* element);

}  // namespace zemc

#endif  // ZEMC_XML_XML_ELEMENT_H_
