// A document as an edit sees it: the bytes exactly as they are on disk
// (line ends, declaration, comments and encoding untouched) and where its
// elements lie in those bytes. The compiler's readers look elements up by
// the same rules in a text brought to GBK with LF line ends; an edit must
// change the file the user keeps, so it indexes the file's own bytes. Both
// texts have the same structure: the conversions keep every ASCII byte.
#ifndef ZEMC_EDIT_EDIT_DOCUMENT_H_
#define ZEMC_EDIT_EDIT_DOCUMENT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml/element_index.h"

namespace zemc {

// A byte range [begin, end) of the document.
struct ByteRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};

class EditDocument {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  EditDocument() = default;
  EditDocument(const EditDocument&) = delete;
  EditDocument& operator=(const EditDocument&) = delete;

  // Takes the document's bytes; false, with `*why` set, when they are not
  // of the plain form whose elements can be told apart exactly.
  bool Parse(std::string text, std::string* why);

  const std::string& text() const { return text_; }
  uint32_t size() const { return index_.size(); }

  std::string_view Name(uint32_t entry) const;
  // The entry of the root element, or kNone.
  uint32_t Root() const { return index_.empty() ? kNone : 0; }
  // The element's content between its tags (empty for <a/>).
  ByteRange Content(uint32_t entry) const;
  // The content without the blanks around it: where a value's text stands.
  ByteRange Value(uint32_t entry) const;
  std::string_view ValueText(uint32_t entry) const;
  // The start tag's '<' and the end of the end tag.
  ByteRange Whole(uint32_t entry) const;

  // The first element of the name inside `parent`, at any depth, as the
  // readers find a child; kNone when there is none.
  uint32_t Find(uint32_t parent, std::string_view name) const;
  // The elements of the name inside `parent` that are not inside one
  // another, in document order, as the readers walk a list.
  std::vector<uint32_t> FindAll(uint32_t parent, std::string_view name) const;

  // The blanks that begin the line where the element's start tag stands,
  // when nothing but blanks stands before it on that line.
  std::string_view Indentation(uint32_t entry) const;
  // "\r\n" when the document's first line end is one, else "\n".
  std::string_view LineEnd() const;
  // The line (from 1) of a byte offset.
  uint32_t LineOf(uint32_t offset) const;

 private:
  std::string text_;
  ElementIndex index_;
};

}  // namespace zemc

#endif  // ZEMC_EDIT_EDIT_DOCUMENT_H_
