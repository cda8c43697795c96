/*
 * Finds the places where a piece of Python would fail or change meaning under Python 3, in one
 * walk over its tokens. Scan collects the tokens first, so that a check can look at neighbours on
 * either side, and ScanToken then passes each to the routine for its kind. State carried along the
 * walk tells later tokens whether a statement begins here, whether a colon belongs to a lambda,
 * whether a backtick opens or closes, and whether a comma splits an except or raise clause.
 */
#include "pycode/migration_scan.h"

#include "base/python_text.h"

namespace zemc {
namespace {

struct NamedConstruct {
  std::string_view name;
  Construct construct;
};

// Built-ins of Python 2 alone, wherever they are not an attribute, a
// definition or the target of an assignment (a shim that defines one for
// Python 3 is no fault).
constexpr NamedConstruct kPython2Builtins[] = {
    {"xrange", Construct::kXrange},
    {"basestring", Construct::kBasestring},
    {"unicode", Construct::kUnicodeName},
    {"long", Construct::kLongName},
    {"raw_input", Construct::kRawInput},
};

// Methods and attributes of Python 2 alone, after a point.
constexpr NamedConstruct kPython2Attributes[] = {
    {"has_key", Construct::kHasKey},
    {"iteritems", Construct::kIterItems},
    {"itervalues", Construct::kIterValues},
    {"iterkeys", Construct::kIterKeys},
};

// Words that cannot begin the operand of a print or exec statement: after
// them `print` and `exec` are names, not statements.
constexpr std::string_view kNotOperands[] = {"and", "or", "in", "is", "if",
                                             "else", "for"};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// Changes ASCII capitals alone; bytes of a two-byte character pass through as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Tells print x from print as a plain name by the token that follows. An opening parenthesis is
// left out on purpose: print (a) parses in both languages.
bool BeginsOperand(const Token& token) {
  switch (token.kind) {
    case TokenKind::kNumber:
    case TokenKind::kString:
      return true;
    case TokenKind::kName:
      for (std::string_view word : kNotOperands) {
        if (token.text == word) return false;
      }
      return true;
    case TokenKind::kOperator:
      return token.text == "-" || token.text == "+" || token.text == "~" ||
             token.text == "[" || token.text == "{" || token.text == "`";
    default:
      return false;
  }
}

// The first \u or \U of a string body: whether its hex digits follow.
// Steps over two-byte characters and over every other escape.
enum class Escape : uint8_t { kNone, kWhole, kBroken };

Escape FirstUnicodeEscape(std::string_view body) {
  for (size_t p = 0; p < body.size(); ++p) {
    // The second byte of such a character can equal a backslash, so the pair is skipped whole.
    if (IsGbkLeadByte(body[p])) {
      ++p;
      continue;
    }
    if (body[p] != '\\' || p + 1 >= body.size()) continue;
    // Moving past the escaped character uses up a doubled backslash, so the u after it is plain
    // text.
    const char kind = body[++p];
    if (kind != 'u' && kind != 'U') continue;
    const size_t digits = kind == 'u' ? 4 : 8;
    for (size_t k = 1; k <= digits; ++k) {
      if (p + k >= body.size() || !IsHexDigit(body[p + k])) {
        return Escape::kBroken;
      }
    }
    return Escape::kWhole;
  }
  return Escape::kNone;
}

}  // namespace

// The returned reference is to the scanner's own list, which the next call clears, so use or copy
// the result before scanning again.
const std::vector<ConstructAt>& MigrationScanner::Scan(std::string_view text,
                                                       CodeForm form) {
  tokens_.clear();
  found_.clear();
  PythonLexer lexer(text);
  for (Token token = lexer.Next(); token.kind != TokenKind::kEnd;
       token = lexer.Next()) {
    tokens_.push_back(token);
  }
  // All the walk's state is reset here. Otherwise a text ending in except E would leave its clause
  // open, and a comma at the start of the next text would be reported.
  statementStart_ = form == CodeForm::kStatements;
  pendingLambdas_ = 0;
  backtickOpen_ = false;
  clause_ = {};
  for (size_t i = 0; i < tokens_.size(); ++i) ScanToken(i, form);
  return found_;
}

// An index past the last token is simply no match, so callers can ask about i + 1 without a bounds
// check.
bool MigrationScanner::IsOperator(size_t i, std::string_view text) const {
  return i < tokens_.size() && tokens_[i].kind == TokenKind::kOperator &&
         tokens_[i].text == text;
}

bool MigrationScanner::IsName(size_t i, std::string_view text) const {
  return i < tokens_.size() && tokens_[i].kind == TokenKind::kName &&
         tokens_[i].text == text;
}

void MigrationScanner::ScanToken(size_t i, CodeForm form) {
  const Token& token = tokens_[i];
  const bool startsStatement = statementStart_;
  // Cleared before the token is handled, so that just the token right after a boundary counts as a
  // start. Newline, semicolon and colon may set it again below.
  statementStart_ = false;
  switch (token.kind) {
    case TokenKind::kInconsistentIndent:
      // An argument's lines are inside its expression: no indentation.
      if (form == CodeForm::kStatements) Add(Construct::kMixedIndent, token);
      // The indent mark stands before the statement's first word, so the flag is handed on to that
      // word.
      statementStart_ = startsStatement;
      break;
    case TokenKind::kNewline:
      statementStart_ = form == CodeForm::kStatements;
      pendingLambdas_ = 0;
      clause_.open = false;
      break;
    case TokenKind::kName:
      ScanName(i, startsStatement);
      break;
    case TokenKind::kOperator:
      ScanOperator(i);
      break;
    case TokenKind::kNumber:
      ScanNumber(token);
      break;
    case TokenKind::kString:
      ScanString(token);
      break;
    case TokenKind::kEnd:
      break;
  }
}

// The order of the checks matters: an attribute is judged by the attribute names alone, a defined
// name is dropped, and an assigned one is dropped after the cmp= check, which needs the
// assignment.
void MigrationScanner::ScanName(size_t i, bool startsStatement) {
  const Token& token = tokens_[i];
  const std::string_view name = token.text;
  const bool attribute = i > 0 && IsOperator(i - 1, ".");
  const bool defined = i > 0 && (IsName(i - 1, "def") || IsName(i - 1, "class"));
  const bool assigned = IsOperator(i + 1, "=");
  // In f = lambda: print -1 the count goes to 1, and the colon takes it back to 0 without starting
  // a statement, so print is not reported. A lambda in brackets needs no count, as colons at depth
  // above 0 are ignored.
  if (name == "lambda" && token.depth == 0) ++pendingLambdas_;
  if (startsStatement && (name == "print" || name == "exec") &&
      i + 1 < tokens_.size()) {
    const Token& next = tokens_[i + 1];
    if (name == "print" && IsOperator(i + 1, ">>")) {
      Add(Construct::kPrintChevron, token);
    } else if (BeginsOperand(next)) {
      Add(name == "print" ? Construct::kPrintStatement
                          : Construct::kExecStatement,
          token);
    }
  }
  if (name == "except" || (startsStatement && name == "raise")) {
    // The depth is kept so that just a comma at the clause's own level counts. except E, e has its
    // comma at depth 0 and is reported; except (A, B) as e has it at depth 1 and is not.
    clause_ = {true, false, token.depth,
               name == "except" ? Construct::kExceptComma
                                : Construct::kRaiseComma};
  }
  if (attribute) {
    for (const NamedConstruct& each : kPython2Attributes) {
      if (name == each.name) Add(each.construct, token);
    }
    if (name == "message" && !assigned) {
      Add(Construct::kMessageAttribute, token);
    }
    return;
  }
  if (defined) return;
  // Python 2.7 rounds 2.5 to 3.0, Python 3 to 2. A mere mention of the name without a call is
  // passed over.
  if (name == "round" && IsOperator(i + 1, "(")) Add(Construct::kRound, token);
  // Inside brackets this is a keyword argument, as in sorted(x, cmp=f); at depth 0 it would be an
  // ordinary assignment.
  if (name == "cmp" && assigned && token.depth > 0) {
    Add(Construct::kCmpArgument, token);
  }
  if (assigned) return;
  for (const NamedConstruct& each : kPython2Builtins) {
    if (name == each.name) Add(each.construct, token);
  }
}

void MigrationScanner::ScanOperator(size_t i) {
  const Token& token = tokens_[i];
  const std::string_view op = token.text;
  if (op == "`") {
    // A pair is reported once, at its opening mark.
    if (!backtickOpen_) Add(Construct::kBackticks, token);
    backtickOpen_ = !backtickOpen_;
  } else if (op == "<>") {
    Add(Construct::kOldNotEqual, token);
  } else if (op == ";" && token.depth == 0) {
    statementStart_ = true;
    clause_.open = false;
  } else if (op == ":" && token.depth == 0) {
    // A colon at depth 0 first settles a waiting lambda; otherwise it ends a head such as if x:
    // and a statement may follow on the same line.
    if (pendingLambdas_ > 0) {
      --pendingLambdas_;
    } else {
      statementStart_ = true;
      clause_.open = false;
    }
  } else if (op == ",") {
    // The reported flag keeps raise E, "m", tb to one finding although it has two commas.
    if (clause_.open && !clause_.reported && token.depth == clause_.depth) {
      clause_.reported = true;
      Add(clause_.construct, tokens_[i]);
    }
  }
  // d.keys()[0], d.keys().sort(): a list under 2.7 alone.
  const bool indexed = op == "[" || (op == "." && IsName(i + 1, "sort"));
  // In d.keys()[0] the bracket is token 5, with the closing and opening parentheses at 4 and 3,
  // keys at 2 and the point at 1. The finding is placed at the method name.
  if (indexed && i >= 4 && IsOperator(i - 1, ")") && IsOperator(i - 2, "(") &&
      IsOperator(i - 4, ".") &&
      (IsName(i - 3, "keys") || IsName(i - 3, "values") ||
       IsName(i - 3, "items"))) {
    Add(Construct::kKeysAsList, tokens_[i - 3]);
  }
}

void MigrationScanner::ScanNumber(const Token& token) {
  std::string_view digits = token.text;
  if (Lower(digits.back()) == 'l') {
    Add(Construct::kLongSuffix, token);
    // The suffix is dropped so that 0777L can also be recognised as an old octal.
    digits.remove_suffix(1);
  }
  if (digits.size() < 2 || digits[0] != '0') return;
  bool nonZero = false;
  for (char c : digits) {
    if ((c < '0' || c > '9') && c != '_') return;  // 0x1F, 0.5, 0e3, 0j
    if (c > '0' && c <= '9') nonZero = true;
  }
  // Python 3 accepts a run of zeros such as 00, so a leading zero counts when some later digit is
  // not zero.
  if (nonZero) Add(Construct::kOldOctal, token);
}

void MigrationScanner::ScanString(const Token& token) {
  const std::string_view text = token.text;
  size_t prefix = 0;
  bool unicode = false;
  bool raw = false;
  bool bytes = false;
  for (; prefix < text.size() && text[prefix] != '"' && text[prefix] != '\'';
       ++prefix) {
    const char c = Lower(text[prefix]);
    unicode = unicode || c == 'u';
    raw = raw || c == 'r';
    bytes = bytes || c == 'b';
  }
  // A u prefix settles the matter: its escapes mean the same in both languages, so the body is not
  // examined.
  if (unicode) {
    Add(raw ? Construct::kUrPrefix : Construct::kUnicodeLiteral, token);
    return;
  }
  if (raw || bytes) return;
  switch (FirstUnicodeEscape(text.substr(prefix))) {
    case Escape::kWhole:
      Add(Construct::kUnicodeEscape, token);
      break;
    case Escape::kBroken:
      Add(Construct::kBrokenUnicodeEscape, token);
      break;
    case Escape::kNone:
      break;
  }
}

}  // namespace zemc
