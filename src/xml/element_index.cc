#include "xml/element_index.h"

#include <cstring>

#include "base/huge_pages.h"
#include "xml/xml_element.h"

namespace zemc {

bool ElementIndex::Build(const char* text, uint32_t length) {
  Clear();
  if (text == nullptr || length == 0) return false;
  if (std::memchr(text, '\0', length) != nullptr) return false;
  // No element is shorter than "<a/>".
  mappedBytes_ = (uint64_t{length} / 4 + 1) * sizeof(Entry);
  entries_ = static_cast<Entry*>(MapZeroed(mappedBytes_));
  if (entries_ == nullptr) {
    mappedBytes_ = 0;
    return false;
  }
  text_ = text;
  length_ = length;
  for (uint32_t at = 0;;) {
    const void* found = std::memchr(text + at, '<', length - at);
    if (found == nullptr) break;
    at = ReadTag(static_cast<uint32_t>(static_cast<const char*>(found) - text));
    if (at == 0) {
      Clear();
      return false;
    }
  }
  if (!open_.empty()) {
    Clear();
    return false;
  }
  open_.shrink_to_fit();
  return true;
}

uint32_t ElementIndex::ReadTag(uint32_t at) {
  if (at + 1 >= length_) return 0;
  const unsigned char next = static_cast<unsigned char>(text_[at + 1]);
  if (IsMarkupStart(next)) return at + 1;
  if (next == '/') return ReadEndTag(at);
  if (IsDigit(next)) return 0;
  return ReadStartTag(at);
}

// Only the end tag of the innermost open element is of the plain form.
uint32_t ElementIndex::ReadEndTag(uint32_t at) {
  if (open_.empty()) return 0;
  const Open top = open_.back();
  const uint32_t n = top.nameLength;
  const char* name = text_ + at + 2;
  if (uint64_t{at} + 2 + n >= length_ || name[n] != '>' ||
      std::memcmp(top.name, name, n) != 0) {
    return 0;
  }
  open_.pop_back();
  --openFirstBytes_[static_cast<unsigned char>(name[0])];
  entries_[top.entry].close = at;
  entries_[top.entry].after = size_;
  return at + 3 + n;
}

uint32_t ElementIndex::ReadStartTag(uint32_t at) {
  const char* name = text_ + at + 1;
  const char* end = text_ + length_;
  const uint32_t n = NameLengthAt(name, end);
  if (n == 0 || name + n >= end) return 0;
  const uint32_t entry = size_;
  if (name[n] == '/') {
    if (name + n + 1 >= end || name[n + 1] != '>') return 0;
    entries_[size_++] = {at, at, entry + 1};
    return at + 3 + n;
  }
  if (name[n] != '>' || OpenNameBegins(name, n)) return 0;
  entries_[size_++] = {at, 0, 0};
  open_.push_back({name, n, entry});
  ++openFirstBytes_[static_cast<unsigned char>(name[0])];
  return at + 2 + n;
}

// An end tag search for such an element would stop at its descendant's
// end tag, so the structure would not give what the scanner gives.
bool ElementIndex::OpenNameBegins(const char* name, uint32_t nameLength) const {
  if (openFirstBytes_[static_cast<unsigned char>(name[0])] == 0) return false;
  for (const Open& open : open_) {
    if (open.nameLength <= nameLength && open.name[0] == name[0] &&
        std::memcmp(open.name, name, open.nameLength) == 0) {
      return true;
    }
  }
  return false;
}

void ElementIndex::Clear() {
  text_ = nullptr;
  length_ = 0;
  UnmapZeroed(entries_, mappedBytes_);
  entries_ = nullptr;
  size_ = 0;
  mappedBytes_ = 0;
  open_.clear();
  std::memset(openFirstBytes_, 0, sizeof openFirstBytes_);
}

}  // namespace zemc
