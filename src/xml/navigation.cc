#include "xml/navigation.h"

#include <cstring>

namespace zemc {
namespace {

// The codes of one child lookup, in the order of its checks. The value
// readers run the same lookup under codes of their own.
struct ChildLookupCodes {
  uint32_t recordNull, recordSize, recordNotWritable;
  uint32_t parentNull, parentSize, parentNotReadable;
  uint32_t parentIncomplete, startTag, endTag, pastParent;
};

constexpr ChildLookupCodes kFirstChildCodes = {689, 693, 697, 701, 705,
                                               709, 720, 733, 738, 743};
constexpr ChildLookupCodes kValueChildCodes = {849, 853, 857, 861, 865,
                                               869, 880, 892, 897, 902};

bool SizeTooSmall(const XmlElement* element) {
  return element->size < sizeof(XmlElement);
}

bool IsComplete(const XmlElement* element) {
  return element->text != nullptr && element->valid == 1 &&
         element->hasContent == 1 && element->hasStartTag == 1 &&
         element->hasEndTag == 1;
}

// Scans a range for the element; on success the private record is complete.
// Returns 0, or the start or end code.
uint32_t Lookup(XmlElement* found, const char* text, uint32_t textLength,
                const char* name, uint32_t startCode, uint32_t endCode) {
  // Field by field: a whole cleared record built aside and copied in
  // stalls the copy on its own partly written bytes, once per lookup.
  *found = XmlElement{};
  found->size = sizeof(XmlElement);
  found->valid = 1;
  found->text = text;
  found->textLength = textLength;
  uint32_t nameLength = static_cast<uint32_t>(std::strlen(name));
  if (FindStartTag(found, name, nameLength) == 0) return startCode;
  if (FindEndTag(found) == 0) return endCode;
  return 0;
}

void Deliver(const XmlElement& found, XmlElement* element) {
  *element = found;
  element->size = sizeof(XmlElement);
}

uint32_t FindChild(const XmlElement* parent, XmlElement* element,
                   const char* name, const ChildLookupCodes& codes) {
  if (element == nullptr) return codes.recordNull;
  if (SizeTooSmall(element)) return codes.recordSize;
  if (parent == nullptr) return codes.parentNull;
  if (SizeTooSmall(parent)) return codes.parentSize;
  *element = XmlElement{};
  if (!IsComplete(parent)) return codes.parentIncomplete;
  if (name == nullptr) return codes.startTag;
  // Bounds of a hand-made parent are checked, so no scan leaves its text.
  if (uint64_t{parent->contentOffset} + parent->contentLength >
      parent->textLength) {
    return codes.parentIncomplete;
  }
  XmlElement found;
  uint32_t status =
      Lookup(&found, parent->text + parent->contentOffset,
             parent->contentLength, name, codes.startTag, codes.endTag);
  if (status != 0) return status;
  uint64_t childEnd = uint64_t{found.endTagOffset} + found.endTagLength;
  if (childEnd >= parent->endTagOffset) return codes.pastParent;
  Deliver(found, element);
  return 0;
}

}  // namespace

uint32_t FindRootElement(const SourceBuffer* source, XmlElement* element,
                         const char* name) {
  if (element == nullptr) return 633;
  if (SizeTooSmall(element)) return 637;
  if (source == nullptr) return 645;
  if (source->size < sizeof(SourceBuffer)) return 649;
  if (source->text == nullptr || source->length == 0) return 657;
  *element = XmlElement{};
  if (name == nullptr) return 669;
  XmlElement found;
  uint32_t status =
      Lookup(&found, source->text, source->length, name, 669, 674);
  if (status != 0) return status;
  Deliver(found, element);
  return 0;
}

uint32_t FindFirstChild(const XmlElement* parent, XmlElement* element,
                        const char* name) {
  return FindChild(parent, element, name, kFirstChildCodes);
}

uint32_t FindValueChild(const XmlElement* parent, XmlElement* element,
                        const char* name) {
  return FindChild(parent, element, name, kValueChildCodes);
}

uint32_t FindNextSibling(XmlElement* element, const char* name) {
  if (element == nullptr) return 759;
  if (SizeTooSmall(element)) return 763;
  if (!IsComplete(element)) return 776;
  uint64_t after = uint64_t{element->endTagOffset} + element->endTagLength;
  if (after > element->textLength) return 776;
  if (name == nullptr) return 790;
  XmlElement found;
  uint32_t status = Lookup(&found, element->text + after,
                           static_cast<uint32_t>(element->textLength - after),
                           name, 790, 795);
  if (status != 0) return status;
  Deliver(found, element);
  return 0;
}

uint32_t NextChild(const XmlElement* parent, XmlElement* element,
                   const char* name) {
  if (element == nullptr) return 808;
  if (SizeTooSmall(element)) return 812;
  if (parent == nullptr) return 820;
  if (SizeTooSmall(parent)) return 824;
  if (element->valid == 1 || element->hasStartTag == 1 ||
      element->hasEndTag == 1 || element->hasContent == 1) {
    return FindNextSibling(element, name);
  }
  return FindFirstChild(parent, element, name);
}

uint32_t CopyElementContent(const XmlElement* element, char* buffer,
                            uint32_t bufferSize) {
  if (element == nullptr) return 961;
  if (SizeTooSmall(element)) return 965;
  if (buffer == nullptr) return 973;
  if (element->hasContent != 1) return 977;
  if (element->contentLength == 0 || element->selfClosing == 1) {
    buffer[0] = '\0';
    return 0;
  }
  if (element->contentLength >= bufferSize) return 1;
  if (element->text == nullptr) return 977;
  std::memcpy(buffer, element->text + element->contentOffset,
              element->contentLength);
  return 0;
}

uint32_t GetElementContent(const XmlElement* element, const char** content,
                           uint32_t* length) {
  if (element == nullptr) return 1003;
  if (SizeTooSmall(element)) return 1007;
  if (content == nullptr || length == nullptr) return 1015;
  if (element->hasContent != 1) return 1019;
  if (element->contentLength > 0 && element->selfClosing == 0 &&
      element->text != nullptr) {
    *content = element->text + element->contentOffset;
    *length = element->contentLength;
  } else {
    *content = nullptr;
    *length = 0;
  }
  return 0;
}

}  // namespace zemc
