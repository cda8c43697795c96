#include "base/python_text.h"

#include <cstring>

namespace zemc {

namespace {

// The reserved words of Python 2.7; None, True and False are not among
// them there.
constexpr const char* kKeywords[] = {
    "and",    "as",     "assert", "break",  "class",  "continue", "def",
    "del",    "elif",   "else",   "except", "exec",   "finally",  "for",
    "from",   "global", "if",     "import", "in",     "is",       "lambda",
    "not",    "or",     "pass",   "print",  "raise",  "return",   "try",
    "while",  "with",   "yield",
};

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// Python 3's reserved words that 2.7 does not reserve (it drops print and
// exec).
constexpr const char* kPython3OnlyKeywords[] = {
    "False", "None", "True", "async", "await", "nonlocal",
};

template <size_t N>
bool IsOneOf(const char* text, const char* const (&words)[N]) {
  for (const char* word : words) {
    if (std::strcmp(text, word) == 0) return true;
  }
  return false;
}

bool IsKeyword(const char* text, ScriptFlavour flavour) {
  return IsOneOf(text, kKeywords) || (flavour == ScriptFlavour::kPython3 &&
                                      IsOneOf(text, kPython3OnlyKeywords));
}

const char* StringLiteralEscape(char byte) {
  switch (byte) {
    case '\\':
      return "\\\\";
    case '"':
      return "\\\"";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

// Three quotes in a row would end the block, and so would a quote of the
// text joining the template's closing quotes: such a quote is escaped,
// which starts the count again.
const char* CommentBlockEscape(char byte, unsigned* quotes,
                               bool quoteFollows) {
  if (byte == '\\') {
    *quotes = 0;
    return "\\\\";
  }
  if (byte != '\'') {
    *quotes = 0;
    return nullptr;
  }
  if (*quotes == 2 || quoteFollows) {
    *quotes = 0;
    return "\\'";
  }
  ++*quotes;
  return nullptr;
}

}  // namespace

const char* FindGbkCharacter(const char* text, char c) {
  if (text == nullptr) return nullptr;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == c) return p;
    if (IsGbkLeadByte(*p) && p[1] != '\0') ++p;
  }
  return nullptr;
}

const char* PythonEscapeOf(PythonTextPlace place, char byte, unsigned* quotes,
                           bool quoteFollows) {
  if (place == PythonTextPlace::kStringLiteral) return StringLiteralEscape(byte);
  return CommentBlockEscape(byte, quotes, quoteFollows);
}

bool IsPythonNamePart(const char* text) {
  if (text == nullptr) return false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!IsNameCharacter(*p)) return false;
  }
  return true;
}

bool IsPythonName(const char* text, ScriptFlavour flavour) {
  if (text == nullptr || *text == '\0') return false;
  if (*text >= '0' && *text <= '9') return false;
  return IsPythonNamePart(text) && !IsKeyword(text, flavour);
}

void SplitReference(char* text, char** module, char** method) {
  char* dot = std::strchr(text, '.');
  if (dot == nullptr) {
    *module = nullptr;
    *method = text;
    return;
  }
  *dot = '\0';
  *module = text;
  *method = dot + 1;
}

}  // namespace zemc
