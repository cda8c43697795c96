// Where every element of a loaded document lies, found in one pass, so that
// a lookup walks the elements of its range instead of scanning its bytes
// again for every level of nesting.
//
// Only a document of the plain form the designer writes is indexed: every
// '<' opens a start tag "<name>" or "<name/>" or an end tag "</name>", or
// is followed by '!' or '?' (whatever follows is scanned like text, as the
// scanner does); the tags nest; no element holds an element whose name
// begins with its own; no byte 0. In such a text the scanner's rules (the
// first start tag of the name anywhere in the range, then the first end tag
// whose name begins with it) give exactly the element the structure gives.
// Any other text is left to the scanner.
#ifndef ZEMC_XML_ELEMENT_INDEX_H_
#define ZEMC_XML_ELEMENT_INDEX_H_

#include <cstdint>
#include <vector>

namespace zemc {

class ElementIndex {
 public:
  ElementIndex() = default;
  ~ElementIndex() { Clear(); }
  ElementIndex(const ElementIndex&) = delete;
  ElementIndex& operator=(const ElementIndex&) = delete;

  // One element, in document order of the start tags. Offsets count from
  // the start of the text.
  struct Entry {
    uint32_t open;   // the start tag's '<'
    uint32_t close;  // the end tag's '<'; `open` for a self-closing tag
    uint32_t name;   // NameKey of its name
  };

  // What a name's entries carry of it: its length (up to 255), its first
  // byte and its last two. Names of three bytes or fewer are equal when
  // their keys are; longer ones need the bytes between compared as well.
  // (Names that share their first bytes are common: RET0 to RET7.)
  static constexpr uint32_t NameKey(const char* name, uint32_t n) {
    if (n == 0) return 0;
    const auto byte = [name](uint32_t i) {
      return uint32_t{static_cast<unsigned char>(name[i])};
    };
    const uint32_t head = (n < 255 ? n : 255) << 24 | byte(0) << 16;
    if (n == 1) return head;
    return head | byte(n - 2) << 8 | byte(n - 1);
  }

  // Indexes the text; false, with the index left empty, when the text is
  // not of the plain form. The text must outlive the index unchanged.
  bool Build(const char* text, uint32_t length);
  // Gives the memory back once the reading is done.
  void Clear();
  // Moves the entries into memory of their own size, for an index kept
  // while a document stays open: the mapping is sized for the most
  // elements the text could hold, in huge pages.
  void ShrinkToFit();

  bool empty() const { return size_ == 0; }
  uint32_t size() const { return size_; }
  const Entry& operator[](uint32_t i) const { return entries_[i]; }
  // The first entry after those of the element and its descendants.
  uint32_t After(uint32_t entry) const;
  const char* text() const { return text_; }
  uint32_t length() const { return length_; }

 private:
  struct Open {
    const char* name;
    uint32_t nameLength;
    uint32_t entry;
  };

  // Reads the tag whose '<' is at `at`; the offset after it, or 0 when the
  // text is not of the plain form.
  uint32_t ReadTag(uint32_t at);
  uint32_t ReadEndTag(uint32_t at);
  uint32_t ReadStartTag(uint32_t at);
  // Whether an open element's name begins the name at `name`.
  bool OpenNameBegins(const char* name, uint32_t nameLength) const;

  const char* text_ = nullptr;
  uint32_t length_ = 0;
  // Room for the most elements a text of this length can hold, mapped in
  // huge pages that fault in only as the entries reach them.
  Entry* entries_ = nullptr;
  uint32_t size_ = 0;
  uint64_t mappedBytes_ = 0;  // 0 once the entries are on the heap
  std::vector<Open> open_;  // elements whose end tag is still to come
  // How many open elements' names begin with each pair of bytes (or are
  // one byte long): most names share no such beginning with an open one
  // and need no comparing. Kept while the index is built, in zero pages
  // of the heap: a document's names touch only a few of them.
  static constexpr uint32_t kLeadKeys = 256 + 65536;
  uint32_t* openLeads_ = nullptr;
};

}  // namespace zemc

#endif  // ZEMC_XML_ELEMENT_INDEX_H_
