// Where a place of the text zemc reads lies in the editor's text. The
// editor holds the document as Unicode (UTF-8 here); zemc reads it as the
// GBK bytes it is saved in, with CR LF as LF and the text ending at a 0x1A
// byte. Lines keep their order, so the map keeps the start of every line in
// both texts and walks one line to find a column, in the code units the
// client asked for.
#ifndef ZEMC_LSP_POSITION_MAP_H_
#define ZEMC_LSP_POSITION_MAP_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace zemc {

enum class PositionEncoding { kUtf16, kUtf8, kUtf32 };

struct LspPosition {
  uint32_t line = 0;
  uint32_t character = 0;
};

class PositionMap {
 public:
  // `text` is valid UTF-8 and must outlive the map unchanged.
  explicit PositionMap(std::string_view text = {});

  // The place of an offset into the GBK text zemc reads.
  LspPosition PositionOf(uint32_t gbkOffset, PositionEncoding encoding) const;
  // The offset into the GBK text of a place the editor names; a place
  // past a line's end is its end, a line past the last the text's end.
  uint32_t GbkOffsetOf(LspPosition position, PositionEncoding encoding) const;
  // The offset into the editor's own text of a place it names (for edits).
  uint32_t TextOffsetOf(LspPosition position, PositionEncoding encoding) const;
  // The place of an offset into the editor's own text (an edit's range).
  LspPosition TextPositionOf(uint32_t textOffset, PositionEncoding encoding) const;
  // The place at the start of a line zemc counts (from 1), as a message
  // that names a line only does.
  uint32_t lineCount() const { return static_cast<uint32_t>(textLines_.size()); }
  uint32_t gbkLength() const { return gbkLength_; }

 private:
  struct Walk;
  std::string_view text_;
  std::vector<uint32_t> textLines_;  // offset in the editor's text
  std::vector<uint32_t> gbkLines_;   // offset in the GBK text, same line
  uint32_t gbkLength_ = 0;
  uint32_t textEnd_ = 0;  // where zemc's text ends (a 0x1A byte) in ours
};

// The length of a UTF-8 sequence starting with `lead` (1 for a byte that
// starts none, so a walk always advances).
inline uint32_t Utf8Length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace zemc

#endif  // ZEMC_LSP_POSITION_MAP_H_
