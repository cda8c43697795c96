// The elements of a loaded document as the editor features walk them:
// which element a place is in, its name, its value, its parent and where
// its tags end. Built on the element index, so only a document of the plain
// form the designer writes has a view (others still get diagnostics).
#ifndef ZEMC_LSP_XML_VIEW_H_
#define ZEMC_LSP_XML_VIEW_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "xml/element_index.h"

namespace zemc {

class XmlView {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The text must outlive the view unchanged; false when it is not of the
  // plain form, and the view is then empty.
  bool Build(const char* text, uint32_t length);
  bool empty() const { return index_.empty(); }
  uint32_t size() const { return index_.size(); }

  // The element whose start tag's '<' is at `offset`, or kNone.
  uint32_t EntryAt(uint32_t offset) const;
  // The innermost element whose tags enclose `offset`, or kNone.
  uint32_t Innermost(uint32_t offset) const;
  uint32_t Parent(uint32_t entry) const { return parents_[entry]; }
  // The nearest element from `entry` outwards (itself included) of this
  // name, or kNone.
  uint32_t Enclosing(uint32_t entry, std::string_view name) const;
  // The first child of this name, or kNone.
  uint32_t Child(uint32_t entry, std::string_view name) const;
  std::vector<uint32_t> Children(uint32_t entry) const;

  std::string_view Name(uint32_t entry) const;
  uint32_t Open(uint32_t entry) const { return index_[entry].open; }
  // Just after the start tag's '>'.
  uint32_t StartTagEnd(uint32_t entry) const;
  // Just after the end tag's '>' (the start tag's for an empty element).
  uint32_t End(uint32_t entry) const;
  // The text between the tags, blanks around it trimmed; the offsets of
  // that text into *from (may be null).
  std::string_view Value(uint32_t entry, uint32_t* from = nullptr) const;

 private:
  uint32_t TagEnd(uint32_t at) const;

  ElementIndex index_;
  std::vector<uint32_t> parents_;
};

}  // namespace zemc

#endif  // ZEMC_LSP_XML_VIEW_H_
