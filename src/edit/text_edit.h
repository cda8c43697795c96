// An edit of a document: replacements of byte ranges of its text, nothing
// else. Everything outside the ranges keeps its bytes, which is what lets a
// reviewer read the change as a few changed values.
#ifndef ZEMC_EDIT_TEXT_EDIT_H_
#define ZEMC_EDIT_TEXT_EDIT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "edit/edit_document.h"

namespace zemc {

struct Replacement {
  ByteRange range;   // in the text the edit was computed from
  std::string text;  // what stands there afterwards
};

class TextEdit {
 public:
  void Replace(ByteRange range, std::string text);
  // Insertion before the byte at `offset`.
  void Insert(uint32_t offset, std::string text) {
    Replace({offset, offset}, std::move(text));
  }
  // Replacements that give back the bytes they replace are dropped: an
  // edit that changes nothing is empty.
  void DropUnchanged(const std::string& text);

  bool empty() const { return replacements_.empty(); }
  // In document order, once Apply has sorted them.
  const std::vector<Replacement>& replacements() const {
    return replacements_;
  }

  // The text with every replacement made; false when two ranges overlap or
  // one lies beyond the text (an edit computed from another text).
  bool Apply(const std::string& text, std::string* out);

 private:
  std::vector<Replacement> replacements_;
};

}  // namespace zemc

#endif  // ZEMC_EDIT_TEXT_EDIT_H_
