// Lookups over the loaded text: the root element, the first child of a name
// anywhere inside an element's content, the next element of a name after one
// already found. Each returns 0 on success or the code of the failing check,
// and prints nothing.
#ifndef ZEMC_XML_NAVIGATION_H_
#define ZEMC_XML_NAVIGATION_H_

#include <cstdint>

#include "base/source_buffer.h"
#include "xml/element_index.h"
#include "xml/xml_element.h"

namespace zemc {

// With the document's index (built on the same text), the lookups from the
// root and from every element found below it walk the index.
uint32_t FindRootElement(const SourceBuffer* source, XmlElement* element,
                         const char* name,
                         const ElementIndex* index = nullptr);
uint32_t FindFirstChild(const XmlElement* parent, XmlElement* element,
                        const char* name);
uint32_t FindNextSibling(XmlElement* element, const char* name);
// First child while `element` is still empty, else the next sibling. The
// readers loop on it until it returns nonzero: the normal end of a list.
uint32_t NextChild(const XmlElement* parent, XmlElement* element,
                   const char* name);
uint32_t CopyElementContent(const XmlElement* element, char* buffer,
                            uint32_t bufferSize);
uint32_t GetElementContent(const XmlElement* element, const char** content,
                           uint32_t* length);

// The child lookup of the value readers: the FindFirstChild checks with the
// codes 849 to 902.
uint32_t FindValueChild(const XmlElement* parent, XmlElement* element,
                        const char* name);

// A child name and what the index compares of it: worked out by the
// build for the names the readers ask for, not again on every lookup. Not
// `usable` when the scanner must judge the name (empty, or 255 bytes and
// more).
struct ChildName {
  constexpr ChildName() : ChildName(nullptr) {}
  constexpr ChildName(const char* name) : text(name) {  // NOLINT
    uint32_t n = 0;
    while (name != nullptr && n < 255 && name[n] != '\0') ++n;
    if (n == 0 || n >= 255) return;
    length = n;
    key = ElementIndex::NameKey(name, n);
    usable = 1;
  }
  const char* text;
  uint32_t length = 0;
  uint32_t key = 0;
  uint32_t usable = 0;
};

// FindValueChild for each of up to kMaxValueChildren names at once, into
// records of their own; with the document's index, one walk finds them all.
constexpr uint32_t kMaxValueChildren = 16;
void FindValueChildren(const XmlElement* parent, const ChildName* names,
                       uint32_t count, XmlElement* elements,
                       uint32_t* statuses);

}  // namespace zemc

#endif  // ZEMC_XML_NAVIGATION_H_
