#include "xml/element_index.h"

#include <cstdlib>
#include <cstring>

#include "base/huge_pages.h"
#include "xml/xml_element.h"

namespace zemc {
namespace {

// The next '<' in [p, end), or null. Tags lie from a few to some dozens
// of bytes apart (values, line breaks, indentation): sixteen bytes are
// compared at a time.
const char* NextOpen(const char* p, const char* end) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  typedef unsigned char Bytes16 __attribute__((vector_size(16)));
  Bytes16 open;
  for (int i = 0; i < 16; ++i) open[i] = '<';
  for (; end - p >= 16; p += 16) {
    Bytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const auto hits = bytes == open;
    uint64_t half[2];
    std::memcpy(half, &hits, sizeof half);
    if (half[0] != 0) return p + __builtin_ctzll(half[0]) / 8;
    if (half[1] != 0) return p + 8 + __builtin_ctzll(half[1]) / 8;
  }
#endif
  if (p >= end) return nullptr;
  return static_cast<const char*>(std::memchr(p, '<', end - p));
}

bool SameBytes(const char* a, const char* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The filter key of a name: its first two bytes, or its only one.
uint32_t LeadKey(const char* name, uint32_t n) {
  const auto first = static_cast<unsigned char>(name[0]);
  return n == 1 ? first
                : 256u + (first << 8 | static_cast<unsigned char>(name[1]));
}

}  // namespace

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
  openLeads_ = static_cast<uint32_t*>(std::calloc(kLeadKeys, sizeof(uint32_t)));
  if (openLeads_ == nullptr) {
    Clear();
    return false;
  }
  for (uint32_t at = 0;;) {
    const char* found = NextOpen(text + at, text + length);
    if (found == nullptr) break;
    at = ReadTag(static_cast<uint32_t>(found - text));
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
  std::free(openLeads_);
  openLeads_ = nullptr;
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
      !SameBytes(top.name, name, n)) {
    return 0;
  }
  open_.pop_back();
  --openLeads_[LeadKey(name, n)];
  entries_[top.entry].close = at;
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
    entries_[size_++] = {at, at, NameKey(name, n)};
    return at + 3 + n;
  }
  if (name[n] != '>' || OpenNameBegins(name, n)) return 0;
  entries_[size_++] = {at, 0, NameKey(name, n)};
  open_.push_back({name, n, entry});
  ++openLeads_[LeadKey(name, n)];
  return at + 2 + n;
}

// An end tag search for such an element would stop at its descendant's
// end tag, so the structure would not give what the scanner gives.
bool ElementIndex::OpenNameBegins(const char* name, uint32_t nameLength) const {
  // An open name that begins this one shares its first two bytes, or is
  // its first byte alone.
  if (openLeads_[LeadKey(name, 1)] == 0 &&
      (nameLength == 1 || openLeads_[LeadKey(name, 2)] == 0)) {
    return false;
  }
  for (const Open& open : open_) {
    if (open.nameLength <= nameLength &&
        SameBytes(open.name, name, open.nameLength)) {
      return true;
    }
  }
  return false;
}

// The descendants are the entries that open before the element's end tag:
// a search that doubles its step, then halves it, finds the first that
// does not in steps of the logarithm of their number.
uint32_t ElementIndex::After(uint32_t entry) const {
  const uint32_t close = entries_[entry].close;
  // Every entry before `low` opens before `close`; the probes go twice as
  // far each time until one does not, or the entries end.
  uint32_t low = entry + 1;
  uint64_t probe = low;
  for (uint64_t step = 1;; step *= 2) {
    if (probe >= size_ || entries_[probe].open >= close) break;
    low = static_cast<uint32_t>(probe + 1);
    probe = low + step;
  }
  uint32_t high = static_cast<uint32_t>(probe < size_ ? probe : size_);
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (entries_[middle].open < close) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void ElementIndex::ShrinkToFit() {
  if (entries_ == nullptr || mappedBytes_ == 0) return;
  auto* kept = static_cast<Entry*>(std::malloc(sizeof(Entry) * (size_ + 1)));
  if (kept == nullptr) return;
  std::memcpy(kept, entries_, sizeof(Entry) * size_);
  UnmapZeroed(entries_, mappedBytes_);
  entries_ = kept;
  mappedBytes_ = 0;
}

void ElementIndex::Clear() {
  text_ = nullptr;
  length_ = 0;
  if (mappedBytes_ == 0) {
    std::free(entries_);
  } else {
    UnmapZeroed(entries_, mappedBytes_);
  }
  entries_ = nullptr;
  size_ = 0;
  mappedBytes_ = 0;
  open_.clear();
  std::free(openLeads_);
  openLeads_ = nullptr;
}

}  // namespace zemc
