// The lookups through a document's element index against the same lookups
// by the scanner alone: from the root down, every element found is looked
// into again for a set of names, first child and next sibling alike. The
// fuzzer runs it on every small input, the unit tests on chosen documents.
#ifndef ZEMC_TESTS_FUZZ_INDEX_MODEL_H_
#define ZEMC_TESTS_FUZZ_INDEX_MODEL_H_

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "base/source_buffer.h"
#include "xml/element_index.h"
#include "xml/navigation.h"

namespace zemc_fuzz {

// Equal but for where the index was used.
inline bool SameRecord(zemc::XmlElement a, zemc::XmlElement b) {
  a.index = b.index = nullptr;
  a.entry = b.entry = 0;
  return a.size == b.size && a.valid == b.valid && a.text == b.text &&
         a.textLength == b.textLength && a.nameLength == b.nameLength &&
         a.hasStartTag == b.hasStartTag &&
         a.startTagOffset == b.startTagOffset &&
         a.startTagLength == b.startTagLength &&
         a.hasAttributes == b.hasAttributes &&
         a.attributeCount == b.attributeCount &&
         a.attributeOffset == b.attributeOffset &&
         a.attributeLength == b.attributeLength && a.hasEndTag == b.hasEndTag &&
         a.endTagOffset == b.endTagOffset && a.endTagLength == b.endTagLength &&
         a.selfClosing == b.selfClosing && a.hasContent == b.hasContent &&
         a.contentOffset == b.contentOffset &&
         a.contentLength == b.contentLength;
}

// The names looked for: a fixed set and the first names the text uses.
inline std::vector<std::string> LookupNames(const zemc::ElementIndex& index) {
  // Names no tag can have are looked for too: the scanner never finds them.
  std::vector<std::string> names = {"Package", "Project", "Node", "Nodes",
                                    "Name",    "Id",      "Total", "N",
                                    "Na",      "Arg",     "Na>",  "1d",
                                    "Id/",     ""};
  std::set<std::string> seen(names.begin(), names.end());
  for (uint32_t i = 0; i < index.size() && names.size() < 24; ++i) {
    const char* name = index.text() + index[i].open + 1;
    std::string found(name,
                      zemc::NameLengthAt(name, index.text() + index.length()));
    if (seen.insert(found).second) names.push_back(found);
  }
  return names;
}

// Empty when the lookup of several names at once gives, for each, what
// the scanner's lookup of it alone gives.
inline std::string CompareValueChildren(const zemc::XmlElement& element,
                                        const zemc::XmlElement& plain,
                                        const std::vector<std::string>& names) {
  for (size_t first = 0; first < names.size();
       first += zemc::kMaxValueChildren) {
    zemc::ChildName batch[zemc::kMaxValueChildren];
    uint32_t n = 0;
    for (; n < zemc::kMaxValueChildren && first + n < names.size(); ++n) {
      batch[n] = names[first + n].c_str();
    }
    zemc::XmlElement together[zemc::kMaxValueChildren];
    uint32_t statuses[zemc::kMaxValueChildren];
    zemc::FindValueChildren(&element, batch, n, together, statuses);
    for (uint32_t k = 0; k < n; ++k) {
      zemc::XmlElement alone = zemc::EmptyElement();
      if (statuses[k] != zemc::FindValueChild(&plain, &alone, batch[k].text) ||
          !SameRecord(together[k], alone)) {
        return std::string("the lookup of ") + batch[k].text +
               " among others differs";
      }
    }
  }
  return std::string();
}

// Empty when every lookup through the index gives the scanner's status
// and record; else what differed. Looks into at most `budget` elements.
inline std::string CompareIndexedLookups(const std::string& text,
                                         size_t budget) {
  zemc::ElementIndex index;
  if (!index.Build(text.data(), static_cast<uint32_t>(text.size()))) {
    return std::string();
  }
  zemc::SourceBuffer source = {sizeof(zemc::SourceBuffer),
                               const_cast<char*>(text.data()),
                               static_cast<uint32_t>(text.size())};
  const std::vector<std::string> names = LookupNames(index);
  std::deque<zemc::XmlElement> found;
  for (const std::string& name : names) {
    zemc::XmlElement a = zemc::EmptyElement(), b = zemc::EmptyElement();
    uint32_t viaIndex =
        zemc::FindRootElement(&source, &a, name.c_str(), &index);
    uint32_t scanned = zemc::FindRootElement(&source, &b, name.c_str());
    if (viaIndex != scanned || !SameRecord(a, b)) {
      return "the root lookup of " + name + " differs";
    }
    if (viaIndex == 0) found.push_back(a);
  }
  for (size_t looked = 0; looked < budget && !found.empty(); ++looked) {
    const zemc::XmlElement element = found.front();
    found.pop_front();
    zemc::XmlElement plain = element;
    plain.index = nullptr;
    const std::string together = CompareValueChildren(element, plain, names);
    if (!together.empty()) return together;
    for (const std::string& name : names) {
      zemc::XmlElement a = zemc::EmptyElement(), b = zemc::EmptyElement();
      uint32_t viaIndex = zemc::FindFirstChild(&element, &a, name.c_str());
      uint32_t scanned = zemc::FindFirstChild(&plain, &b, name.c_str());
      if (viaIndex != scanned || !SameRecord(a, b)) {
        return "the child lookup of " + name + " differs";
      }
      if (viaIndex == 0) found.push_back(a);
      a = element;
      b = plain;
      viaIndex = zemc::FindNextSibling(&a, name.c_str());
      scanned = zemc::FindNextSibling(&b, name.c_str());
      if (viaIndex != scanned || !SameRecord(a, b)) {
        return "the sibling lookup of " + name + " differs";
      }
      if (viaIndex == 0) found.push_back(a);
    }
  }
  return std::string();
}

}  // namespace zemc_fuzz

#endif  // ZEMC_TESTS_FUZZ_INDEX_MODEL_H_
