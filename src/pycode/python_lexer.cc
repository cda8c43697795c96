#include "pycode/python_lexer.h"

#include "base/python_text.h"

namespace zemc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         IsGbkLeadByte(c);
}

bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

bool IsQuote(char c) { return c == '"' || c == '\''; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The string prefixes of either language: u, b, r and f alone, and ur, br
// (Python 2) and rb, fr, rf (Python 3), in any case.
bool IsStringPrefix(char first, char second) {
  const char a = Lower(first);
  if (second == '\0') return a == 'u' || a == 'b' || a == 'r' || a == 'f';
  const char b = Lower(second);
  return (a == 'u' && b == 'r') || (a == 'b' && b == 'r') ||
         (a == 'r' && b == 'b') || (a == 'f' && b == 'r') ||
         (a == 'r' && b == 'f');
}

// Longest first, so that `<>` is not `<` then `>`.
constexpr std::string_view kOperators[] = {
    "**=", "//=", ">>=", "<<=", "...", "**", "//", ">>", "<<", "<=", ">=",
    "==",  "!=",  "<>",  "->",  ":=",  "+=", "-=", "*=", "/=", "%=", "&=",
    "|=",  "^=",  "@="};

}  // namespace

size_t PythonLexer::NewlineLength(size_t at) const {
  if (at >= text_.size()) return 0;
  if (text_[at] == '\n') return 1;
  if (text_[at] != '\r') return 0;
  return at + 1 < text_.size() && text_[at + 1] == '\n' ? 2 : 1;
}

// A two-byte character is one step: its second byte may be any of the
// bytes Python's grammar cares about.
void PythonLexer::StepCharacter() {
  const bool pair = IsGbkLeadByte(Peek()) && at_ + 1 < text_.size() &&
                    NewlineLength(at_ + 1) == 0;
  at_ += pair ? 2 : 1;
}

void PythonLexer::StepNewline() {
  at_ += NewlineLength(at_);
  ++line_;
  lineStart_ = at_;
}

Token PythonLexer::Make(TokenKind kind, size_t begin, uint32_t line,
                        uint32_t column) {
  return {kind, text_.substr(begin, at_ - begin), line, column, depth_};
}

bool PythonLexer::SkipSpace() {
  for (;;) {
    const char c = Peek();
    if (AtEnd()) return false;
    if (c == ' ' || c == '\t' || c == '\f') {
      ++at_;
    } else if (c == '#') {
      while (!AtEnd() && NewlineLength(at_) == 0) StepCharacter();
    } else if (c == '\\' && NewlineLength(at_ + 1) != 0) {
      ++at_;
      StepNewline();  // a joined line goes on with the logical line
    } else if (NewlineLength(at_) != 0) {
      if (depth_ == 0 && lineHasTokens_) return true;
      StepNewline();
      atLineStart_ = true;
    } else {
      return false;
    }
  }
}

// Python 3 compares each indentation with tabs of 8 columns and again with
// tabs of 1, and refuses a line where the two disagree; Python 2 takes the
// first alone.
bool PythonLexer::IndentRefused() {
  Indent indent = {0, 0};
  for (size_t p = lineStart_; p < at_; ++p) {
    if (text_[p] == ' ') {
      ++indent.columns;
      ++indent.altColumns;
    } else if (text_[p] == '\t') {
      indent.columns = (indent.columns / 8 + 1) * 8;
      ++indent.altColumns;
    } else if (text_[p] == '\f') {
      indent = {0, 0};
    }
  }
  while (indents_.size() > 1 && indent.columns < indents_.back().columns) {
    indents_.pop_back();
  }
  const Indent& top = indents_.back();
  if (indent.columns == top.columns) return indent.altColumns != top.altColumns;
  if (indent.columns < top.columns) return false;  // refused by both alike
  if (indent.altColumns <= top.altColumns) return true;
  indents_.push_back(indent);
  return false;
}

size_t PythonLexer::StringPrefixLength() const {
  if (IsQuote(Peek())) return 0;
  if (IsQuote(Peek(1)) && IsStringPrefix(Peek(), '\0')) return 1;
  if (IsQuote(Peek(2)) && IsStringPrefix(Peek(), Peek(1))) return 2;
  return SIZE_MAX;
}

// A backslash escapes the next character in raw strings too (a raw string
// cannot end in one), so both kinds end alike. A line end ends a string of
// single quotes that is not closed: Python refuses it, and the next line
// is read on its own.
Token PythonLexer::ReadString(size_t begin, uint32_t line, uint32_t column) {
  const char quote = Peek();
  const bool triple = Peek(1) == quote && Peek(2) == quote;
  at_ += triple ? 3 : 1;
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '\\') {
      ++at_;
      if (NewlineLength(at_) != 0) {
        StepNewline();
      } else if (!AtEnd()) {
        StepCharacter();
      }
    } else if (c == quote && (!triple || (Peek(1) == quote && Peek(2) == quote))) {
      at_ += triple ? 3 : 1;
      break;
    } else if (NewlineLength(at_) != 0) {
      if (!triple) break;
      StepNewline();
    } else {
      StepCharacter();
    }
  }
  return Make(TokenKind::kString, begin, line, column);
}

// Digits, letters (0x, 0o, 0b, exponents, j, L), points and underscores,
// and the sign of an exponent: whatever either language takes for one
// number is one token.
Token PythonLexer::ReadNumber(size_t begin, uint32_t line, uint32_t column) {
  const bool radix = Peek() == '0' && (Lower(Peek(1)) == 'x' ||
                                       Lower(Peek(1)) == 'o' ||
                                       Lower(Peek(1)) == 'b');
  if (radix) at_ += 2;
  for (;;) {
    const char c = Peek();
    if (!radix && Lower(c) == 'e' && (Peek(1) == '+' || Peek(1) == '-') &&
        IsDigit(Peek(2))) {
      at_ += 2;
    } else if (IsNamePart(c) && !IsGbkLeadByte(c)) {
      ++at_;
    } else if (c == '.' && !radix) {
      ++at_;
    } else {
      break;
    }
  }
  return Make(TokenKind::kNumber, begin, line, column);
}

Token PythonLexer::ReadOperator(size_t begin, uint32_t line, uint32_t column) {
  const std::string_view rest = text_.substr(at_);
  size_t length = 1;
  for (std::string_view op : kOperators) {
    if (rest.substr(0, op.size()) == op) {
      length = op.size();
      break;
    }
  }
  const char c = Peek();
  if (c == ')' || c == ']' || c == '}') {
    if (depth_ > 0) --depth_;
  }
  at_ += length;
  Token token = Make(TokenKind::kOperator, begin, line, column);
  if (c == '(' || c == '[' || c == '{') ++depth_;
  return token;
}

Token PythonLexer::Next() {
  if (SkipSpace()) {
    lineHasTokens_ = false;
    const size_t begin = at_;
    const uint32_t line = line_;
    const uint32_t column = static_cast<uint32_t>(at_ - lineStart_ + 1);
    StepNewline();
    atLineStart_ = true;
    return {TokenKind::kNewline, text_.substr(begin, at_ - begin), line,
            column, depth_};
  }
  const size_t begin = at_;
  const uint32_t column = static_cast<uint32_t>(at_ - lineStart_ + 1);
  if (AtEnd()) {
    const TokenKind kind =
        lineHasTokens_ ? TokenKind::kNewline : TokenKind::kEnd;
    lineHasTokens_ = false;
    return Make(kind, begin, line_, column);
  }
  const bool startsLogicalLine = atLineStart_ && depth_ == 0 && !lineHasTokens_;
  atLineStart_ = false;
  if (startsLogicalLine && IndentRefused() && !indentRefused_) {
    indentRefused_ = true;
    return Make(TokenKind::kInconsistentIndent, begin, line_, column);
  }
  lineHasTokens_ = true;
  const char c = Peek();
  const size_t prefix = StringPrefixLength();
  if (prefix != SIZE_MAX) {
    at_ += prefix;
    return ReadString(begin, line_, column);
  }
  if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
    return ReadNumber(begin, line_, column);
  }
  if (IsNameStart(c)) {
    while (!AtEnd() && IsNamePart(Peek())) StepCharacter();
    return Make(TokenKind::kName, begin, line_, column);
  }
  return ReadOperator(begin, line_, column);
}

}  // namespace zemc
