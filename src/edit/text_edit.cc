/*
 * Collects replacements in the order callers add them, then sorts and splices them into a new
 * string in one pass over the old text.
 */
#include "edit/text_edit.h"

#include <algorithm>
#include <utility>

namespace zemc {

void TextEdit::Replace(ByteRange range, std::string text) {
  replacements_.push_back({range, std::move(text)});
}

void TextEdit::DropUnchanged(const std::string& text) {
  replacements_.erase(
      std::remove_if(replacements_.begin(), replacements_.end(),
                     [&text](const Replacement& r) {
                       // The bounds test comes first because compare throws when begin is past the
                       // end. A range beyond the text stays, for Apply to refuse.
                       return r.range.end <= text.size() &&
                              text.compare(r.range.begin,
                                           r.range.end - r.range.begin,
                                           r.text) == 0;
                     }),
      replacements_.end());
}

bool TextEdit::Apply(const std::string& text, std::string* out) {
  // Stable, so insertions at one offset keep the order they were added in.
  std::stable_sort(replacements_.begin(), replacements_.end(),
                   [](const Replacement& a, const Replacement& b) {
                     return a.range.begin < b.range.begin;
                   });
  std::string result;
  result.reserve(text.size());
  uint32_t at = 0;
  for (const Replacement& r : replacements_) {
    // `at` is the end of the last replaced range: after {1, 3}, a begin of 2 fails and 3 passes.
    if (r.range.begin < at || r.range.end < r.range.begin ||
        r.range.end > text.size()) {
      return false;
    }
    result.append(text, at, r.range.begin - at);
    result += r.text;
    at = r.range.end;
  }
  result.append(text, at, std::string::npos);
  *out = std::move(result);
  return true;
}

}  // namespace zemc
