/*
 * Finds elements and their byte ranges in the document's own text. Parse stores the text and
 * builds the index over it; the methods that take an entry number work out names and ranges by
 * scanning the text from that entry's offsets, so they need a Parse that returned true. The ranges
 * and string views hold only until the next Parse.
 */
#include "edit/edit_document.h"

#include <algorithm>
#include <utility>

namespace zemc {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool EditDocument::Parse(std::string text, std::string* why) {
  index_.Clear();
  text_ = std::move(text);
  // Offsets are 32 bits wide; a limit of half that range keeps the casts to uint32_t exact.
  if (text_.size() >= UINT32_MAX / 2) {
    *why = "the document is too large to edit";
    return false;
  }
  // The loader ends the text at a 0x1A byte: what follows is no part of
  // the document and stays as it is.
  const size_t stop = text_.find('\x1a');
  const uint32_t length =
      static_cast<uint32_t>(stop == std::string::npos ? text_.size() : stop);
  if (!index_.Build(text_.data(), length) || index_.empty()) {
    *why = "its elements cannot be told apart exactly (a tag that does not "
           "nest, a byte 0, or no element at all)";
    return false;
  }
  return true;
}

std::string_view EditDocument::Name(uint32_t entry) const {
  const char* tag = text_.data() + index_[entry].open + 1;
  const char* end = text_.data() + text_.size();
  const char* p = tag;
  while (p < end && *p != '>' && *p != '/' && !IsBlank(*p)) ++p;
  return std::string_view(tag, static_cast<size_t>(p - tag));
}

ByteRange EditDocument::Content(uint32_t entry) const {
  const ElementIndex::Entry& e = index_[entry];
  const size_t gt = text_.find('>', e.open);
  const uint32_t begin = static_cast<uint32_t>(gt + 1);
  // An entry whose close equals its open is an element of a single tag; its content is the empty
  // range just behind that tag.
  if (e.close == e.open) return {begin, begin};
  return {begin, e.close};
}

// For an element named a that holds a blank, a 5 and a blank, with its start tag at offset 0,
// Content is [3, 6) and Value is [4, 5). Content of blanks alone gives an empty range at its end.
ByteRange EditDocument::Value(uint32_t entry) const {
  ByteRange range = Content(entry);
  while (range.begin < range.end && IsBlank(text_[range.begin])) ++range.begin;
  while (range.end > range.begin && IsBlank(text_[range.end - 1])) --range.end;
  return range;
}

std::string_view EditDocument::ValueText(uint32_t entry) const {
  const ByteRange range = Value(entry);
  return std::string_view(text_).substr(range.begin, range.end - range.begin);
}

ByteRange EditDocument::Whole(uint32_t entry) const {
  const ElementIndex::Entry& e = index_[entry];
  const size_t gt = text_.find('>', e.close);
  return {e.open, static_cast<uint32_t>(gt + 1)};
}

uint32_t EditDocument::Find(uint32_t parent, std::string_view name) const {
  const uint32_t after = index_.After(parent);
  // Entries stand in document order, so what lies inside parent runs from parent + 1 up to
  // After(parent).
  for (uint32_t i = parent + 1; i < after; ++i) {
    if (Name(i) == name) return i;
  }
  return kNone;
}

std::vector<uint32_t> EditDocument::FindAll(uint32_t parent,
                                            std::string_view name) const {
  std::vector<uint32_t> found;
  const uint32_t after = index_.After(parent);
  for (uint32_t i = parent + 1; i < after;) {
    if (Name(i) == name) {
      found.push_back(i);
      // Jumps over everything inside the match, so an element of the same name nested in it is not
      // listed.
      i = index_.After(i);
    } else {
      ++i;
    }
  }
  return found;
}

std::string_view EditDocument::Indentation(uint32_t entry) const {
  const uint32_t open = index_[entry].open;
  uint32_t start = open;
  while (start > 0 && (text_[start - 1] == ' ' || text_[start - 1] == '\t')) {
    --start;
  }
  // Reaching the start of the text counts as the start of a line; another byte before the blanks
  // gives an empty view.
  if (start > 0 && text_[start - 1] != '\n') return {};
  return std::string_view(text_).substr(start, open - start);
}

std::string_view EditDocument::LineEnd() const {
  const size_t lf = text_.find('\n');
  if (lf != std::string::npos && lf > 0 && text_[lf - 1] == '\r') return "\r\n";
  return "\n";
}

uint32_t EditDocument::LineOf(uint32_t offset) const {
  const auto end = text_.begin() + std::min<size_t>(offset, text_.size());
  return 1 + static_cast<uint32_t>(std::count(text_.begin(), end, '\n'));
}

}  // namespace zemc
