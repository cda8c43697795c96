#include "xml/value_readers.h"

#include <cstring>

#include "base/number.h"
#include "xml/navigation.h"

namespace zemc {
namespace {

constexpr uint32_t kNumberBufferSize = 32;
constexpr uint32_t kNumberLimit = 31;  // contents this long are no number

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The integer of a found child's content.
int32_t IntegerOf(const XmlElement& child) {
  char buffer[kNumberBufferSize] = {};
  if (CopyElementContent(&child, buffer, kNumberLimit) != 0) return 0;
  // No trimming: the number's own reading passes over the blanks before it
  // and stops at the first byte after its digits.
  return ParseInteger(buffer);
}

}  // namespace

int32_t ReadChildInteger(const XmlElement* parent, const char* name) {
  XmlElement child = EmptyElement();
  if (FindValueChild(parent, &child, name) != 0) return 0;
  return IntegerOf(child);
}

void ReadChildIntegers(const XmlElement* parent, const ChildName* names,
                       uint32_t count, int32_t* values) {
  XmlElement children[kMaxValueChildren];
  uint32_t statuses[kMaxValueChildren];
  for (uint32_t first = 0; first < count; first += kMaxValueChildren) {
    const uint32_t n =
        count - first < kMaxValueChildren ? count - first : kMaxValueChildren;
    FindValueChildren(parent, names + first, n, children, statuses);
    for (uint32_t k = 0; k < n; ++k) {
      values[first + k] = statuses[k] == 0 ? IntegerOf(children[k]) : 0;
    }
  }
}

static_assert(ChildValues::kMaxNames <= kMaxValueChildren,
              "the names of a ChildValues are found in one walk");

ChildValues::ChildValues(const XmlElement* parent, const ChildName* names,
                         uint32_t count) {
  for (uint32_t& status : statuses_) status = 1;  // not found
  if (count > kMaxNames) return;
  FindValueChildren(parent, names, count, children_, statuses_);
}

int32_t ChildValues::Integer(uint32_t k) const {
  return k < kMaxNames && statuses_[k] == 0 ? IntegerOf(children_[k]) : 0;
}

const XmlElement* ChildValues::Element(uint32_t k) const {
  return k < kMaxNames && statuses_[k] == 0 ? &children_[k] : nullptr;
}

char* ChildValues::Text(BlockPool& pool, uint32_t k) const {
  if (k >= kMaxNames || statuses_[k] != 0) return nullptr;
  return CopyElementText(pool, &children_[k]);
}

char* ReadChildText(BlockPool& pool, const XmlElement* parent,
                    const char* name) {
  XmlElement child = EmptyElement();
  if (FindValueChild(parent, &child, name) != 0) return nullptr;
  return CopyElementText(pool, &child);
}

char* CopyElementText(BlockPool& pool, const XmlElement* element) {
  const char* content = nullptr;
  uint32_t length = 0;
  if (GetElementContent(element, &content, &length) != 0) return nullptr;
  char* copy = CopyToPool(pool, content, length);
  if (copy == nullptr) return nullptr;
  return TrimBlanks(copy, length + 1);
}

// Never writes at or beyond the limit: a text that fills its limit without
// a NUL is trimmed in place but cannot gain a terminator there.
char* TrimBlanks(char* text, uint32_t limit) {
  if (text == nullptr) return nullptr;
  size_t end = limit != 0 ? strnlen(text, limit) : std::strlen(text);
  size_t first = 0;
  while (first < end && IsBlank(text[first])) ++first;
  size_t last = end;
  while (last > first && IsBlank(text[last - 1])) --last;
  if (first == 0) {
    if (last < end) text[last] = '\0';
    return text;
  }
  std::memmove(text, text + first, last - first);
  text[last - first] = '\0';
  return text;
}

uint32_t DecodeEntities(char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  // The write position never passes the read position, and scanning goes
  // on after each replacement, so a decoded '<' or '>' never starts a new
  // entity.
  char* out = text;
  const char* in = text;
  while (*in != '\0') {
    if (in[0] == '&' && (in[1] == 'l' || in[1] == 'g') && in[2] == 't' &&
        in[3] == ';') {
      *out++ = in[1] == 'l' ? '<' : '>';
      in += 4;
      continue;
    }
    *out++ = *in++;
  }
  *out = '\0';
  return 0;
}

char* DecodeHexText(const char* source, char* destination) {
  if (source == nullptr || destination == nullptr) return nullptr;
  size_t length = std::strlen(source);
  if (length % 2 != 0) {
    destination[0] = '\0';
    return destination;
  }
  char* out = destination;
  for (size_t i = 0; i + 1 < length; i += 2) {
    int high = HexValue(source[i]);
    int low = HexValue(source[i + 1]);
    if (high < 0 || low < 0) break;
    *out++ = static_cast<char>(high * 16 + low);
  }
  *out = '\0';
  return destination;
}

}  // namespace zemc
