/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent, in one forward pass.
 * ReadJson runs a Parser on the text; Read looks at the first character of a value and hands over
 * to the reader for its kind, and arrays and objects call Read again for what they hold. The
 * readers share one position in the text. The first fault ends the pass: each reader returns false
 * at once, so the message and position of that fault reach the caller of ReadJson.
 */
#include "flowchart/json_reader.h"

#include <cstdlib>
#include <cstring>

namespace zemc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything that is no hex digit, including the '\0' Peek returns at the end of the
// text.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Picks one to four bytes by the size of the code. U+4F59 takes the three-byte branch: 0xE0 | 4,
// 0x80 | 0x3D and 0x80 | 0x19 give E4 BD 99.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// One pass over the text; each Read leaves `at_` past what it read, or
// sets `error_` with `at_` where the fault is.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  bool ReadDocument(JsonValue* value) {
    SkipSpace();
    if (!Read(value, 0)) return false;
    SkipSpace();
    if (at_ != text_.size()) return Fail("text after the JSON value");
    return true;
  }

  const std::string& error() const { return error_; }
  uint32_t line() const { return line_; }
  // Counts bytes from 1, not characters, so a three-byte UTF-8 character moves the column by
  // three.
  uint32_t column() const {
    return static_cast<uint32_t>(at_ - lineStart_ + 1);
  }

 private:
  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  // The '\0' at the end matches no character the readers look for, so they can peek without
  // testing for the end first.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  void SkipSpace() {
    for (; !AtEnd(); ++at_) {
      const char c = text_[at_];
      if (c == '\n') {
        // Lines are counted only here; that is enough because ReadText refuses a raw newline
        // inside a string.
        ++line_;
        lineStart_ = at_ + 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
    }
  }

  bool Read(JsonValue* value, size_t depth) {
    value->line = line_;
    value->column = column();
    if (AtEnd()) return Fail("the text ends where a value should be");
    const char c = Peek();
    if (c == '{' || c == '[') {
      // Bounds the recursion, and with it the stack: the outermost array or object comes in with
      // depth 0, so at most kJsonDepth of them can be nested.
      if (depth >= kJsonDepth) return Fail("arrays and objects nested too deep");
      return c == '{' ? ReadObject(value, depth + 1)
                      : ReadArray(value, depth + 1);
    }
    if (c == '"') {
      value->type = JsonValue::Type::kText;
      return ReadText(&value->text);
    }
    if (c == '-' || IsDigit(c)) return ReadNumber(value);
    return ReadWord(value);
  }

  bool ReadWord(JsonValue* value) {
    static const struct {
      const char* word;
      JsonValue::Type type;
      bool boolean;
    } kWords[] = {{"true", JsonValue::Type::kBool, true},
                  {"false", JsonValue::Type::kBool, false},
                  {"null", JsonValue::Type::kNull, false}};
    for (const auto& word : kWords) {
      const size_t length = std::strlen(word.word);
      // compare stops at the end of the text, so a cut-off "tru" does not match. Letters after a
      // full word, as in "truex", are left for the caller, which refuses them.
      if (text_.compare(at_, length, word.word) == 0) {
        value->type = word.type;
        value->boolean = word.boolean;
        at_ += length;
        return true;
      }
    }
    return Fail(std::string("unexpected character '") + Peek() + "'");
  }

  bool Digits() {
    if (!IsDigit(Peek())) return Fail("a digit expected");
    while (IsDigit(Peek())) ++at_;
    return true;
  }

  bool ReadNumber(JsonValue* value) {
    const size_t start = at_;
    if (Peek() == '-') ++at_;
    // A leading zero stands alone: of "01" only the 0 is read, and the 1 then fails as unexpected
    // text after the value.
    if (Peek() == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (Peek() == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!Digits()) return false;
    }
    value->type = JsonValue::Type::kNumber;
    // strtod gets a copy of just the characters checked above; on the text itself it would also
    // take forms such as "0x10".
    value->number = std::strtod(text_.substr(start, at_ - start).c_str(),
                                nullptr);
    return true;
  }

  // Four hex digits after "\u".
  bool ReadHex(uint32_t* code) {
    *code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const int digit = HexDigit(Peek());
      if (digit < 0) return Fail("four hex digits expected after \\u");
      *code = *code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  bool ReadEscape(std::string* out) {
    static const char kPlain[] = "\"\\/bfnrt";
    static const char kMeant[] = "\"\\/\b\f\n\r\t";
    const char c = Peek();
    // strchr also finds a string's terminating '\0', so the end of the text has to be kept from
    // it. The two tables run in parallel: 'n' is at index 5 in kPlain, the newline at index 5 in
    // kMeant.
    const char* plain = c == '\0' ? nullptr : std::strchr(kPlain, c);
    if (plain != nullptr) {
      *out += kMeant[plain - kPlain];
      ++at_;
      return true;
    }
    if (c != 'u') return Fail("an unknown escape in a string");
    ++at_;
    uint32_t code = 0;
    if (!ReadHex(&code)) return false;
    if (code >= 0xD800 && code < 0xDC00 &&
        text_.compare(at_, 2, "\\u") == 0) {
      const size_t mark = at_;
      at_ += 2;
      uint32_t low = 0;
      if (!ReadHex(&low)) return false;
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      } else {
        // Going back to the second backslash lets ReadText decode that escape as a character of
        // its own.
        at_ = mark;  // a lone half, kept as it is
      }
    }
    AppendUtf8(code, out);
    return true;
  }

  bool ReadText(std::string* out) {
    ++at_;  // the opening quote
    while (true) {
      if (AtEnd()) return Fail("a string is not closed");
      const char c = text_[at_];
      if (c == '"') break;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused.
      if (static_cast<unsigned char>(c) < 0x20) {
        return Fail("a control character in a string");
      }
      ++at_;
      if (c != '\\') {
        *out += c;
      } else if (!ReadEscape(out)) {
        return false;
      }
    }
    ++at_;
    return true;
  }

  // After an item: a comma and another, or the closing bracket.
  bool Next(char close, bool* more) {
    SkipSpace();
    if (Peek() == ',') {
      ++at_;
      // Both loops expect to stand on the next item. A closing bracket after the comma is
      // therefore refused, by Read in an array and by the name check in an object.
      SkipSpace();
      *more = true;
      return true;
    }
    if (Peek() == close) {
      ++at_;
      *more = false;
      return true;
    }
    return Fail(std::string("',' or '") + close + "' expected");
  }

  bool ReadArray(JsonValue* value, size_t depth) {
    value->type = JsonValue::Type::kArray;
    ++at_;
    SkipSpace();
    if (Peek() == ']') {
      ++at_;
      return true;
    }
    for (bool more = true; more;) {
      value->items.emplace_back();
      if (!Read(&value->items.back(), depth) || !Next(']', &more)) {
        return false;
      }
    }
    return true;
  }

  bool ReadObject(JsonValue* value, size_t depth) {
    value->type = JsonValue::Type::kObject;
    ++at_;
    SkipSpace();
    if (Peek() == '}') {
      ++at_;
      return true;
    }
    for (bool more = true; more;) {
      if (Peek() != '"') return Fail("a member name in quotes expected");
      std::string name;
      if (!ReadText(&name)) return false;
      SkipSpace();
      if (Peek() != ':') return Fail("':' expected after a member name");
      ++at_;
      SkipSpace();
      // A repeated name is added again, not replaced, so members keep the order of the text.
      value->members.emplace_back(std::move(name), JsonValue());
      if (!Read(&value->members.back().second, depth) || !Next('}', &more)) {
        return false;
      }
    }
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
  uint32_t line_ = 1;
  size_t lineStart_ = 0;
  std::string error_;
};

}  // namespace

// The first of several members with the same name wins. The pointer leads into this value and is
// null when there is no such member.
const JsonValue* JsonValue::Member(const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

bool ReadJson(const std::string& text, JsonValue* value, std::string* error,
              uint32_t* line, uint32_t* column) {
  // The parser only refers to the text. On failure the value keeps whatever was read before the
  // fault; on success error, line and column stay untouched.
  Parser parser(text);
  *value = JsonValue();
  if (parser.ReadDocument(value)) return true;
  *error = parser.error();
  *line = parser.line();
  *column = parser.column();
  return false;
}

}  // namespace zemc
