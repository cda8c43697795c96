// The tokens of a piece of user Python as both Python 2.7 and Python 3
// read them: names, numbers, strings with any prefix of either language
// (u, b, r, ur, br, rb, f, ...), operators of either (`<>`, backticks,
// `->`, `:=`, `...`), comments and line joins skipped. The text is GBK,
// as in the script: a two-byte character is stepped over whole, so that
// its second byte is never taken for a backslash, a backtick or a bracket.
// One pass, no backtracking: the time grows with the text.
#ifndef ZEMC_PYCODE_PYTHON_LEXER_H_
#define ZEMC_PYCODE_PYTHON_LEXER_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace zemc {

enum class TokenKind : uint8_t {
  kName,
  kNumber,
  kString,    // the prefix, the quotes and the body
  kOperator,  // brackets, punctuation and operators, a backtick included
  kNewline,   // the end of a logical line that held tokens
  // Zero width, where a line's indentation compares one way with tabs of
  // 8 columns and another way with tabs of 1: Python 3 refuses the line
  // (TabError) where Python 2 reads it.
  kInconsistentIndent,
  kEnd,
};

struct Token {
  TokenKind kind;
  std::string_view text;
  uint32_t line;    // from 1
  uint32_t column;  // from 1, in bytes
  uint32_t depth;   // brackets open before the token
};

class PythonLexer {
 public:
  explicit PythonLexer(std::string_view text) : text_(text) {}

  // The next token; kEnd at the end of the text and from then on.
  Token Next();

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  size_t NewlineLength(size_t at) const;
  void StepCharacter();
  void StepNewline();
  Token Make(TokenKind kind, size_t begin, uint32_t line, uint32_t column);
  // Skips blanks, comments, line joins and (inside brackets or before the
  // first token of a line) line ends. True when a logical line ended.
  bool SkipSpace();
  // Measures the indentation of a line that starts a logical line; true
  // when Python 3 would refuse it.
  bool IndentRefused();
  Token ReadString(size_t begin, uint32_t line, uint32_t column);
  Token ReadNumber(size_t begin, uint32_t line, uint32_t column);
  Token ReadOperator(size_t begin, uint32_t line, uint32_t column);
  size_t StringPrefixLength() const;

  struct Indent {
    uint32_t columns;     // tabs to the next multiple of 8
    uint32_t altColumns;  // tabs as one column
  };

  std::string_view text_;
  size_t at_ = 0;
  size_t lineStart_ = 0;
  uint32_t line_ = 1;
  uint32_t depth_ = 0;
  bool lineHasTokens_ = false;  // the logical line so far
  bool atLineStart_ = true;     // no token yet on this physical line
  bool indentRefused_ = false;  // reported once per text, as Python stops
  std::vector<Indent> indents_ = {{0, 0}};
};

}  // namespace zemc

#endif  // ZEMC_PYCODE_PYTHON_LEXER_H_
