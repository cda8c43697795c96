#include "xml/navigation.h"

#include <cstring>

#include "xml/element_index.h"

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

// What a lookup searches: a range of the loaded text, and where in the
// document's index (if any) the walk over its elements may begin: every
// entry before `from` opens before the range.
struct Range {
  const char* text;
  uint32_t length;
  const ElementIndex* index;
  uint32_t from;
};

// The index cannot tell how the scanner judges this lookup; it scans.
constexpr uint32_t kUndecided = UINT32_MAX;

// Whether the entry, whose key is the name's, has the name itself.
bool NameAtEntry(const ElementIndex& index, uint32_t entry, const char* name,
                 uint32_t n) {
  if (n <= 3) return true;
  const char* tag = index.text() + index[entry].open + 1;
  if (tag[n] != '>' && tag[n] != '/') return false;
  for (uint32_t i = 1; i + 2 < n; ++i) {
    if (tag[i] != name[i]) return false;
  }
  return true;
}

// The first entry of the name that opens in [start, end), or the size of
// the index.
uint32_t WalkTo(const ElementIndex& index, uint32_t from, uint32_t start,
                uint32_t end, const char* name, uint32_t n, uint32_t key) {
  const uint32_t size = index.size();
  for (uint32_t i = from; i < size && index[i].open < end; ++i) {
    if (index[i].name == key && index[i].open >= start &&
        NameAtEntry(index, i, name, n)) {
      return i;
    }
  }
  return size;
}

// A name as the index compares it (see ChildName). A name of fewer than
// 255 bytes matches an entry only when all its bytes are those of the
// entry's name: a name no tag can have (a byte no name holds, a digit
// first) matches none, and the scanner finds none. One lookup of a name
// counts it with strlen, which is quicker than ChildName's loop.
ChildName PrepareName(const char* name) {
  ChildName prepared;
  prepared.text = name;
  const size_t n = std::strlen(name);
  if (n == 0 || n >= 255) return prepared;
  prepared.length = static_cast<uint32_t>(n);
  prepared.key = ElementIndex::NameKey(name, prepared.length);
  prepared.usable = 1;
  return prepared;
}

// Where a range lies in the index's text; not `usable` when the index
// cannot judge lookups in it.
struct IndexedRange {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t usable = 0;
};

IndexedRange LocateRange(const Range& range) {
  const ElementIndex& index = *range.index;
  IndexedRange where;
  // A record kept from before the index was cleared scans.
  if (range.from > index.size() || index.empty()) return where;
  const auto base = reinterpret_cast<uintptr_t>(index.text());
  const auto at = reinterpret_cast<uintptr_t>(range.text);
  if (at < base) return where;
  const uint64_t start = at - base;
  const uint64_t end = start + range.length;
  if (end > index.length()) return where;
  if (range.from > 0 && index[range.from - 1].open >= start) return where;
  where.start = static_cast<uint32_t>(start);
  where.end = static_cast<uint32_t>(end);
  where.usable = 1;
  return where;
}

// The scanner's result for the element of entry `entry`, the first of the
// name in the range: the same record and status the start and end tag
// scans give, the checks of FindEndTag included.
uint32_t FillFromEntry(XmlElement* found, const Range& range,
                       const IndexedRange& where, uint32_t entry, uint32_t n,
                       uint32_t startCode, uint32_t endCode) {
  const ElementIndex& index = *range.index;
  if (entry == index.size()) return startCode;
  const ElementIndex::Entry& e = index[entry];
  const bool selfClosing = e.close == e.open;
  const uint32_t startLength = n + (selfClosing ? 3 : 2);
  if (e.open + uint64_t{startLength} > where.end) return kUndecided;
  found->nameLength = n;
  found->hasStartTag = 1;
  found->startTagOffset = e.open - where.start;
  found->startTagLength = startLength;
  const uint32_t contentStart = found->startTagOffset + startLength;
  if (range.length - contentStart < n + 3) return endCode;
  if (selfClosing) {
    found->selfClosing = 1;
    CompleteSelfClosing(found);
  } else {
    if (e.close + uint64_t{n} + 3 > where.end) return kUndecided;
    found->hasEndTag = 1;
    found->endTagOffset = e.close - where.start;
    found->endTagLength = n + 3;
    found->hasContent = 1;
    found->contentOffset = contentStart;
    found->contentLength = found->endTagOffset - contentStart;
  }
  found->index = &index;
  found->entry = entry;
  return 0;
}

uint32_t IndexedLookup(XmlElement* found, const Range& range, const char* name,
                       uint32_t startCode, uint32_t endCode) {
  const ChildName prepared = PrepareName(name);
  const uint32_t n = prepared.length;
  if (!prepared.usable || range.length < uint64_t{n} + 2) return kUndecided;
  const IndexedRange where = LocateRange(range);
  if (!where.usable) return kUndecided;
  const uint32_t entry = WalkTo(*range.index, range.from, where.start,
                                where.end, name, n, prepared.key);
  return FillFromEntry(found, range, where, entry, n, startCode, endCode);
}

// The record a lookup in the range starts from.
void StartRecord(XmlElement* found, const Range& range) {
  // Field by field: a whole cleared record built aside and copied in
  // stalls the copy on its own partly written bytes, once per lookup.
  *found = XmlElement{};
  found->size = sizeof(XmlElement);
  found->valid = 1;
  found->text = range.text;
  found->textLength = range.length;
}

// Finds the element in a range; on success the private record is complete.
// Returns 0, or the start or end code.
uint32_t Lookup(XmlElement* found, const Range& range, const char* name,
                uint32_t startCode, uint32_t endCode) {
  StartRecord(found, range);
  if (range.index != nullptr) {
    const uint32_t status =
        IndexedLookup(found, range, name, startCode, endCode);
    if (status != kUndecided) return status;
    StartRecord(found, range);
  }
  uint32_t nameLength = static_cast<uint32_t>(std::strlen(name));
  if (FindStartTag(found, name, nameLength) == 0) return startCode;
  if (FindEndTag(found) == 0) return endCode;
  return 0;
}

void Deliver(const XmlElement& found, XmlElement* element) {
  *element = found;
  element->size = sizeof(XmlElement);
}

// The last check of a child lookup; a failure leaves the record cleared.
uint32_t FinishChild(const XmlElement* parent, XmlElement* element,
                     uint32_t status, const ChildLookupCodes& codes) {
  if (status == 0 && uint64_t{element->endTagOffset} + element->endTagLength >=
                         parent->endTagOffset) {
    status = codes.pastParent;
  }
  if (status != 0) *element = XmlElement{};
  return status;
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
  // The element's descendants follow its own entry.
  const Range range = {parent->text + parent->contentOffset,
                       parent->contentLength, parent->index,
                       parent->index != nullptr ? parent->entry + 1 : 0};
  // Straight into the caller's record, which a failure leaves cleared.
  return FinishChild(parent, element,
                     Lookup(element, range, name, codes.startTag, codes.endTag),
                     codes);
}

// Whether a parent's children can be looked up in its document's index
// without the checks of FindChild failing.
bool WalksIndex(const XmlElement* parent) {
  return parent != nullptr && !SizeTooSmall(parent) && IsComplete(parent) &&
         parent->index != nullptr &&
         uint64_t{parent->contentOffset} + parent->contentLength <=
             parent->textLength;
}

// For each usable name, the first entry of it in the range (the index's
// size for none): one walk for all of them, which ends once every name is
// found.
void WalkToEach(const Range& range, const IndexedRange& where,
                const ChildName* prepared, uint32_t count, uint32_t* first) {
  const ElementIndex& index = *range.index;
  const uint32_t size = index.size();
  uint32_t keys[kMaxValueChildren];
  uint32_t remaining = 0;  // bit k: name k is still to be found
  for (uint32_t k = 0; k < count; ++k) {
    first[k] = size;
    keys[k] = prepared[k].key;
    if (prepared[k].usable) remaining |= 1u << k;
  }
  for (uint32_t i = range.from;
       remaining != 0 && i < size && index[i].open < where.end; ++i) {
    if (index[i].open < where.start) continue;
    const uint32_t key = index[i].name;
    // A name may be asked for twice: every remaining one is compared.
    for (uint32_t left = remaining; left != 0; left &= left - 1) {
      const auto k = static_cast<uint32_t>(__builtin_ctz(left));
      if (key == keys[k] &&
          NameAtEntry(index, i, prepared[k].text, prepared[k].length)) {
        first[k] = i;
        remaining &= ~(1u << k);
      }
    }
  }
}

}  // namespace

uint32_t FindRootElement(const SourceBuffer* source, XmlElement* element,
                         const char* name, const ElementIndex* index) {
  if (element == nullptr) return 633;
  if (SizeTooSmall(element)) return 637;
  if (source == nullptr) return 645;
  if (source->size < sizeof(SourceBuffer)) return 649;
  if (source->text == nullptr || source->length == 0) return 657;
  *element = XmlElement{};
  if (name == nullptr) return 669;
  if (index != nullptr &&
      (index->text() != source->text || index->length() != source->length)) {
    index = nullptr;
  }
  XmlElement found;
  uint32_t status =
      Lookup(&found, {source->text, source->length, index, 0}, name, 669, 674);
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

void FindValueChildren(const XmlElement* parent, const ChildName* names,
                       uint32_t count, XmlElement* elements,
                       uint32_t* statuses) {
  ChildName prepared[kMaxValueChildren];
  uint32_t first[kMaxValueChildren];
  IndexedRange where;
  Range range = {};
  if (count <= kMaxValueChildren && WalksIndex(parent)) {
    range = {parent->text + parent->contentOffset, parent->contentLength,
             parent->index, parent->entry + 1};
    where = LocateRange(range);
  }
  for (uint32_t k = 0; k < count && where.usable; ++k) {
    prepared[k] = names[k];
    if (range.length < uint64_t{prepared[k].length} + 2) {
      prepared[k].usable = 0;
    }
  }
  if (where.usable) WalkToEach(range, where, prepared, count, first);
  const ChildLookupCodes& codes = kValueChildCodes;
  for (uint32_t k = 0; k < count; ++k) {
    XmlElement* element = &elements[k];
    uint32_t status = kUndecided;
    if (where.usable && prepared[k].usable) {
      StartRecord(element, range);
      status = FillFromEntry(element, range, where, first[k],
                             prepared[k].length, codes.startTag, codes.endTag);
    }
    if (status == kUndecided) {
      *element = EmptyElement();
      statuses[k] = FindChild(parent, element, names[k].text, codes);
    } else {
      statuses[k] = FinishChild(parent, element, status, codes);
    }
  }
}

uint32_t FindNextSibling(XmlElement* element, const char* name) {
  if (element == nullptr) return 759;
  if (SizeTooSmall(element)) return 763;
  if (!IsComplete(element)) return 776;
  uint64_t after = uint64_t{element->endTagOffset} + element->endTagLength;
  if (after > element->textLength) return 776;
  if (name == nullptr) return 790;
  // What follows the element's own entries.
  const ElementIndex* index = element->index;
  if (index != nullptr && element->entry >= index->size()) index = nullptr;
  const Range range = {
      element->text + after, static_cast<uint32_t>(element->textLength - after),
      index, index != nullptr ? index->After(element->entry) : 0};
  XmlElement found;
  uint32_t status = Lookup(&found, range, name, 790, 795);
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
