/*
 * Lets callers move around a loaded document by entry number and byte offset. Build comes first:
 * it indexes the text and derives each entry's parent, which Innermost and Enclosing climb, while
 * Child and Children walk down with the index's After. The offset lookups are binary searches and
 * rely on entries in ascending order of their opening offset. Names and values are views into the
 * text, not copies.
 */
#include "lsp/xml_view.h"

#include <algorithm>
#include <cstring>

namespace zemc {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool XmlView::Build(const char* text, uint32_t length) {
  parents_.clear();
  if (!index_.Build(text, length)) return false;
  index_.ShrinkToFit();
  parents_.assign(index_.size(), kNone);
  // Holds the chain of elements around entry i, outermost first. With root 0, its children 1 and
  // 3, and 2 inside 1, reaching 3 pops 2 and 1, whose After is 3, and leaves 0 as the parent.
  std::vector<uint32_t> open;
  for (uint32_t i = 0; i < index_.size(); ++i) {
    while (!open.empty() && index_.After(open.back()) <= i) open.pop_back();
    parents_[i] = open.empty() ? kNone : open.back();
    open.push_back(i);
  }
  return true;
}

uint32_t XmlView::EntryAt(uint32_t offset) const {
  uint32_t low = 0;
  uint32_t high = index_.size();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (index_[middle].open < offset) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < index_.size() && index_[low].open == offset ? low : kNone;
}

uint32_t XmlView::Innermost(uint32_t offset) const {
  // The last start tag at or before the place, then outwards until one
  // whose end tag closes after it.
  uint32_t low = 0;
  uint32_t high = index_.size();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (index_[middle].open <= offset) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return kNone;
  // An offset between two siblings starts at the earlier one or inside it, and the climb ends at
  // the element around both. End is exclusive, so the place just after an end tag's '>' belongs to
  // the parent.
  for (uint32_t entry = low - 1; entry != kNone; entry = parents_[entry]) {
    if (offset < End(entry)) return entry;
  }
  return kNone;
}

uint32_t XmlView::Enclosing(uint32_t entry, std::string_view name) const {
  for (; entry != kNone; entry = parents_[entry]) {
    if (Name(entry) == name) return entry;
  }
  return kNone;
}

uint32_t XmlView::Child(uint32_t entry, std::string_view name) const {
  if (entry == kNone) return kNone;
  const uint32_t after = index_.After(entry);
  // After(i) skips the whole subtree of a child, so grandchildren are not looked at. An element
  // without children has after == entry + 1 and the loop does not run.
  for (uint32_t i = entry + 1; i < after; i = index_.After(i)) {
    if (Name(i) == name) return i;
  }
  return kNone;
}

std::vector<uint32_t> XmlView::Children(uint32_t entry) const {
  std::vector<uint32_t> children;
  if (entry == kNone) return children;
  const uint32_t after = index_.After(entry);
  for (uint32_t i = entry + 1; i < after; i = index_.After(i)) {
    children.push_back(i);
  }
  return children;
}

std::string_view XmlView::Name(uint32_t entry) const {
  const char* text = index_.text();
  const uint32_t length = index_.length();
  uint32_t at = index_[entry].open + 1;
  const uint32_t start = at;
  while (at < length && text[at] != '>' && text[at] != '/' &&
         !IsBlank(text[at])) {
    ++at;
  }
  return std::string_view(text + start, at - start);
}

uint32_t XmlView::TagEnd(uint32_t at) const {
  const char* text = index_.text();
  const uint32_t length = index_.length();
  const void* close = std::memchr(text + at, '>', length - at);
  return close == nullptr
             ? length
             : static_cast<uint32_t>(static_cast<const char*>(close) - text) + 1;
}

uint32_t XmlView::StartTagEnd(uint32_t entry) const {
  return TagEnd(index_[entry].open);
}

uint32_t XmlView::End(uint32_t entry) const {
  return TagEnd(index_[entry].close);
}

std::string_view XmlView::Value(uint32_t entry, uint32_t* from) const {
  const ElementIndex::Entry& e = index_[entry];
  uint32_t start = StartTagEnd(entry);
  // An empty element has the same open and close, so its value is an empty range just after its
  // tag.
  uint32_t end = e.close == e.open ? start : e.close;
  const char* text = index_.text();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  if (from != nullptr) *from = start;
  return std::string_view(text + start, end - start);
}

}  // namespace zemc
