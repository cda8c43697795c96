// Element contents as values: trimmed pooled text, integers, and the two
// text transforms (entities, hexadecimal bytes) the readers apply.
#ifndef ZEMC_XML_VALUE_READERS_H_
#define ZEMC_XML_VALUE_READERS_H_

#include <cstdint>

#include "base/block_pool.h"
#include "xml/navigation.h"
#include "xml/xml_element.h"

namespace zemc {

// The child's content as an integer by the atoi rules; 0 when the child is
// missing, or its content is 31 bytes or longer.
int32_t ReadChildInteger(const XmlElement* parent, const char* name);
// ReadChildInteger for each name, into `values`.
void ReadChildIntegers(const XmlElement* parent, const ChildName* names,
                       uint32_t count, int32_t* values);

// A pooled, trimmed copy of the child's content; null when the child is
// missing or memory runs out. A present but empty child gives "".
char* ReadChildText(BlockPool& pool, const XmlElement* parent,
                    const char* name);

// The children of a few names, found in one walk over the parent, to be
// read as values afterwards. Finding them has no effect of its own: each
// value is read (parsed, copied into the pool) only when asked for, so a
// reader keeps its order of checks, messages and allocations.
class ChildValues {
 public:
  static constexpr uint32_t kMaxNames = 12;
  // The first `count` names, at most kMaxNames; they must outlive the
  // record.
  ChildValues(const XmlElement* parent, const ChildName* names,
              uint32_t count);
  // ReadChildInteger and ReadChildText of the k-th name.
  int32_t Integer(uint32_t k) const;
  char* Text(BlockPool& pool, uint32_t k) const;
  // The child of the k-th name as FindFirstChild finds it, or null.
  const XmlElement* Element(uint32_t k) const;

 private:
  XmlElement children_[kMaxNames];
  uint32_t statuses_[kMaxNames];
};

// A pooled, trimmed copy of a found element's own content; null on failure.
char* CopyElementText(BlockPool& pool, const XmlElement* element);

// Trims space, TAB, LF and CR in place; limit 0 means up to the first NUL.
char* TrimBlanks(char* text, uint32_t limit);

// Decodes "&lt;" and "&gt;" in place, left to right; always 0.
uint32_t DecodeEntities(char* text);

// Pairs of hexadecimal digits to bytes, stopping at the first bad pair; an
// odd-length source decodes to "". The destination needs half the source
// length plus one byte. Null when either argument is null.
char* DecodeHexText(const char* source, char* destination);

}  // namespace zemc

#endif  // ZEMC_XML_VALUE_READERS_H_
