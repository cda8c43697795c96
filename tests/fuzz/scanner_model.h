// A model of the element scanner, one byte at a time exactly as the
// document format describes it, and a comparison of the real scanner with
// it on arbitrary text. The real scanner tests many places at once and
// works out which tags a byte-at-a-time scan would pass over; the model is
// that scan. The fuzzer compares the two on every input.
#ifndef ZEMC_TESTS_FUZZ_SCANNER_MODEL_H_
#define ZEMC_TESTS_FUZZ_SCANNER_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "xml/xml_element.h"

namespace zemc_fuzz {

// Where the model found an element, as offsets into the searched range.
struct ModelElement {
  bool found = false;  // start tag found and its attributes well formed
  size_t start = 0, startLength = 0;
  bool selfClosing = false;
  size_t attributes = 0, attributesLength = 0;
  uint32_t attributeCount = 0;
  bool ended = false;  // end tag found (or self-closing)
  size_t end = 0, endLength = 0, content = 0, contentLength = 0;
};

inline bool ModelBlank(unsigned char c) {
  return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

// A byte 0 ends a range.
inline size_t ModelLimit(const unsigned char* text, size_t from, size_t to) {
  const void* zero = std::memchr(text + from, 0, to - from);
  return zero == nullptr ? to
                         : static_cast<size_t>(
                               static_cast<const unsigned char*>(zero) - text);
}

// Counts the attributes: every '=' needs a value in double quotes.
inline bool ModelAttributes(const unsigned char* text, size_t n,
                            uint32_t* count) {
  uint32_t equals = 0, quotes = 0;
  for (size_t i = 0; i < n;) {
    if (text[i++] != '=') continue;
    ++equals;
    while (i < n) {
      if (text[i++] == '"' && ++quotes % 2 == 0) break;
    }
  }
  *count = equals;
  return equals > 0 && quotes > 0 && quotes % 2 == 0 && quotes / 2 == equals;
}

// How far the name matches from text[j]: the first byte that is not the
// name's next byte (or not a name byte at all), or where the name ends.
inline size_t ModelMatch(const unsigned char* text, size_t j, size_t limit,
                         const std::string& name, size_t* matched) {
  size_t k = 0;
  while (k < name.size() && j < limit &&
         text[j] == static_cast<unsigned char>(name[k]) &&
         zemc::IsNameChar(text[j])) {
    ++j;
    ++k;
  }
  *matched = k;
  return j;
}

// The first start tag of `name` in text[0, length), then its end tag.
inline ModelElement ModelFind(const unsigned char* text, size_t length,
                              const std::string& name) {
  ModelElement e;
  const size_t n = name.size();
  if (n == 0 || length < n + 2) return e;
  const size_t limit = ModelLimit(text, 0, length);
  size_t i = 0;
  size_t tagEnd = 0;
  for (;;) {
    while (i < limit && text[i] != '<') ++i;
    if (i + 1 >= limit) return e;
    const unsigned char next = text[i + 1];
    if (zemc::IsDigit(next) || zemc::IsMarkupStart(next)) {
      ++i;
      continue;
    }
    size_t k = 0;
    size_t j = ModelMatch(text, i + 1, limit, name, &k);
    if (j >= limit) return e;
    if (k < n) {
      i = j + 1;
      continue;
    }
    if (text[j] == '>') {
      tagEnd = j + 1;
      break;
    }
    if (text[j] == '/' && j + 1 < limit && text[j + 1] == '>') {
      tagEnd = j + 2;
      e.selfClosing = true;
      break;
    }
    if (!ModelBlank(text[j])) {
      i = j + 1;
      continue;
    }
    size_t close = j + 1;
    while (close < limit && text[close] != '>') ++close;
    if (close >= limit) return e;
    e.selfClosing = close > j + 1 && text[close - 1] == '/';
    size_t from = j + 1;
    const size_t to = e.selfClosing ? close - 1 : close;
    while (from < to && ModelBlank(text[from])) ++from;
    if (to > from) {
      e.attributes = from;
      e.attributesLength = to - from;
    }
    tagEnd = close + 1;
    break;
  }
  e.start = i;
  e.startLength = tagEnd - i;
  if (e.attributesLength > 0 &&
      !ModelAttributes(text + e.attributes, e.attributesLength,
                       &e.attributeCount)) {
    return e;
  }
  e.found = true;

  const size_t contentStart = tagEnd;
  if (length - contentStart < n + 3) return e;
  if (e.selfClosing) {
    e.ended = true;
    e.end = e.start;
    e.endLength = e.startLength;
    return e;
  }
  const size_t end = ModelLimit(text, contentStart, length);
  for (size_t p = contentStart;;) {
    while (p < end && text[p] != '<') ++p;
    if (p + 1 >= end) return e;
    if (text[p + 1] != '/') {
      ++p;
      continue;
    }
    size_t k = 0;
    size_t j = ModelMatch(text, p + 2, end, name, &k);
    if (j >= end) return e;
    if (k < n) {
      p = j + 1;
      continue;
    }
    if (!zemc::IsTagDelimiter(text[j])) return e;
    while (j < end && ModelBlank(text[j])) ++j;
    if (j >= end || text[j] != '>') return e;
    e.ended = true;
    e.end = p;
    e.endLength = j + 1 - p;
    e.content = contentStart;
    e.contentLength = p - contentStart;
    return e;
  }
}

// The real scanner on the same range, in the model's terms.
inline ModelElement RealFind(const char* text, size_t length,
                             const std::string& name) {
  ModelElement e;
  zemc::XmlElement element = zemc::EmptyElement();
  element.valid = 1;
  element.text = text;
  element.textLength = static_cast<uint32_t>(length);
  if (zemc::FindStartTag(&element, name.data(),
                         static_cast<uint32_t>(name.size())) == 0) {
    return e;
  }
  e.found = true;
  e.start = element.startTagOffset;
  e.startLength = element.startTagLength;
  e.selfClosing = element.selfClosing == 1;
  if (element.hasAttributes == 1) {
    e.attributes = element.attributeOffset;
    e.attributesLength = element.attributeLength;
    e.attributeCount = element.attributeCount;
  }
  if (zemc::FindEndTag(&element) == 0) return e;
  e.ended = true;
  e.end = element.endTagOffset;
  e.endLength = element.endTagLength;
  if (!e.selfClosing) {
    e.content = element.contentOffset;
    e.contentLength = element.contentLength;
  }
  return e;
}

inline bool SameElement(const ModelElement& a, const ModelElement& b) {
  if (a.found != b.found) return false;
  if (!a.found) return true;
  return a.start == b.start && a.startLength == b.startLength &&
         a.selfClosing == b.selfClosing && a.attributes == b.attributes &&
         a.attributesLength == b.attributesLength &&
         a.attributeCount == b.attributeCount && a.ended == b.ended &&
         (!a.ended || (a.end == b.end && a.endLength == b.endLength &&
                       a.content == b.content &&
                       a.contentLength == b.contentLength));
}

// Empty when the real scanner agrees with the model for a set of names on
// the whole text and on the ranges the readers go on to search: the content
// of an element found, and what follows it.
inline std::string CompareScanners(const std::string& text) {
  static const char* const kNames[] = {"Package", "Project", "Node", "Nodes",
                                       "Name",    "Id",      "Total", "N",
                                       "Na",      "Arg"};
  constexpr size_t kRanges = 8;
  struct Range {
    size_t from, length;
  };
  std::deque<Range> ranges = {{0, text.size()}};
  for (size_t searched = 0; searched < kRanges && !ranges.empty();
       ++searched) {
    const Range range = ranges.front();
    ranges.pop_front();
    const char* begin = text.data() + range.from;
    for (const char* name : kNames) {
      const ModelElement model = ModelFind(
          reinterpret_cast<const unsigned char*>(begin), range.length, name);
      const ModelElement real = RealFind(begin, range.length, name);
      if (!SameElement(model, real)) {
        return "the scanner differs from the model on " + std::string(name) +
               " in bytes " + std::to_string(range.from) + " to " +
               std::to_string(range.from + range.length);
      }
      if (!model.ended || model.selfClosing) continue;
      ranges.push_back({range.from + model.content, model.contentLength});
      const size_t after = model.end + model.endLength;
      ranges.push_back({range.from + after, range.length - after});
    }
  }
  return std::string();
}

}  // namespace zemc_fuzz

#endif  // ZEMC_TESTS_FUZZ_SCANNER_MODEL_H_
