/*
 * Finds Python 2 forms in a script and replaces them with their Python 3 spelling.
 * MigrationRewrites builds a Rewriter, whose constructor lexes the whole text, and Run walks the
 * tokens once, collecting byte ranges with their replacements; then it sorts them and drops the
 * nested ones. ApplyRewrites copies the text with the replacements put in, and relies on that
 * order. Positions are pointer differences between token and text, so the text must stay alive and
 * unmoved while a Rewriter works.
 */
#include "edit/python_rewrites.h"

#include <algorithm>

#include "pycode/python_lexer.h"

namespace zemc {
namespace {

class Rewriter {
 public:
  explicit Rewriter(std::string_view text) : text_(text) {
    PythonLexer lexer(text);
    for (Token t = lexer.Next(); t.kind != TokenKind::kEnd; t = lexer.Next()) {
      if (t.kind != TokenKind::kInconsistentIndent) tokens_.push_back(t);
    }
  }

  std::vector<PythonRewrite> Run() {
    size_t statement = 0;  // where the current logical line starts
    bool backtickOpen = false;
    for (size_t i = 0; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.kind == TokenKind::kNewline) {
        statement = i + 1;
        backtickOpen = false;
        continue;
      }
      if (t.kind == TokenKind::kNumber) Number(i);
      if (t.kind == TokenKind::kOperator) {
        if (t.text == "<>") Add(i, i + 1, "!=", "<> to !=");
        if (t.text == "`") {
          // Backticks carry no direction, so they are taken in turn as opening and closing: `x`
          // gives repr(x).
          Add(i, i + 1, backtickOpen ? ")" : "repr(", "backticks to repr()");
          backtickOpen = !backtickOpen;
        }
      }
      if (t.kind != TokenKind::kName) continue;
      if (t.text == "xrange" && !AfterDot(i) && !IsDefined(i)) {
        Add(i, i + 1, "range", "xrange to range");
      } else if (t.text == "has_key") {
        HasKey(i);
      } else if (t.text == "except" && i == statement) {
        // Both except and raise count only as the first token of a logical line; the raise in "if
        // x: raise E, t" stays.
        ExceptComma(i);
      } else if (t.text == "raise" && i == statement) {
        RaiseComma(i);
      }
    }
    // A has_key rewrite starts at its receiver, before tokens already handled, so the list is not
    // in text order yet.
    std::sort(found_.begin(), found_.end(),
              [](const PythonRewrite& a, const PythonRewrite& b) {
                return a.begin < b.begin;
              });
    // A rewrite inside another's range (a number inside a has_key's
    // argument) is the outer one's business.
    std::vector<PythonRewrite> kept;
    for (PythonRewrite& r : found_) {
      if (!kept.empty() && r.begin < kept.back().end) continue;
      kept.push_back(std::move(r));
    }
    return kept;
  }

 private:
  size_t Begin(size_t i) const {
    return i < tokens_.size()
               ? static_cast<size_t>(tokens_[i].text.data() - text_.data())
               : text_.size();
  }
  size_t End(size_t i) const { return Begin(i) + tokens_[i].text.size(); }
  bool Is(size_t i, std::string_view s) const {
    return i < tokens_.size() && tokens_[i].kind != TokenKind::kString &&
           tokens_[i].text == s;
  }
  bool AfterDot(size_t i) const { return i > 0 && Is(i - 1, "."); }
  bool IsDefined(size_t i) const {
    // The sign after the name also spares a keyword argument, as in f(xrange=1).
    return (i > 0 && (Is(i - 1, "def") || Is(i - 1, "class"))) || Is(i + 1, "=");
  }
  // Tokens [first, last) replaced by `text`.
  void Add(size_t first, size_t last, std::string text, const char* what) {
    found_.push_back({Begin(first), End(last - 1), std::move(text), what});
  }
  std::string Text(size_t first, size_t last) const {
    return std::string(text_.substr(Begin(first), End(last - 1) - Begin(first)));
  }

  void Number(size_t i) {
    std::string_view n = tokens_[i].text;
    std::string out(n);
    const char* what = nullptr;
    // The suffix goes first so that 0777L is then seen as octal and becomes 0o777.
    if (!out.empty() && (out.back() == 'L' || out.back() == 'l')) {
      out.pop_back();
      what = "10L to 10";
    }
    // A lone 0 is valid in both versions, and a dot, an x or an 8 rules the octal form out.
    const bool octal = out.size() > 1 && out[0] == '0' &&
                       out.find_first_not_of("01234567") == std::string::npos;
    if (octal) {
      const size_t digits = out.find_first_not_of('0');
      // Leading zeros go, but 00 has nothing else and becomes 0o0.
      out = "0o" + (digits == std::string::npos ? "0" : out.substr(digits));
      what = "0777 to 0o777";
    }
    if (what != nullptr) Add(i, i + 1, out, what);
  }

  // The token after the bracket that `open` opens, or tokens_.size().
  size_t Closing(size_t open) const {
    // Gives the index of the closing bracket itself. A bracket has the depth of the text around
    // it, so the first closing bracket at the same depth is the match.
    const uint32_t depth = tokens_[open].depth;
    for (size_t j = open + 1; j < tokens_.size(); ++j) {
      if (tokens_[j].depth == depth && tokens_[j].kind == TokenKind::kOperator &&
          (tokens_[j].text == ")" || tokens_[j].text == "]" ||
           tokens_[j].text == "}")) {
        return j;
      }
    }
    return tokens_.size();
  }

  // The first token of the primary that ends at `last` (a name, dotted
  // names, subscripts and calls after it); `last` + 1 when there is none.
  size_t PrimaryStart(size_t last) const {
    // `j` is the first token taken so far. For a[1].b it starts after b, steps over b and the dot,
    // jumps from ] back to [, and ends at a.
    size_t j = last + 1;
    for (;;) {
      if (j == 0) return j;
      const Token& t = tokens_[j - 1];
      if (t.kind == TokenKind::kName || t.kind == TokenKind::kString) {
        --j;
        if (j > 0 && Is(j - 1, ".")) {
          --j;
          continue;
        }
        return j;
      }
      if (t.kind == TokenKind::kOperator && (t.text == "]" || t.text == ")")) {
        // Back to the bracket that opens it.
        size_t k = j - 1;
        while (k > 0 && !(tokens_[k - 1].depth == t.depth &&
                          (Is(k - 1, "[") || Is(k - 1, "(")))) {
          --k;
        }
        if (k == 0) return last + 1;
        j = k - 1;
        continue;
      }
      return j;
    }
  }

  // Whether a comparison-free context surrounds tokens [first, last): an
  // `in` test needs no brackets there.
  bool PlainContext(size_t first, size_t last) const {
    // These tokens bind more loosely than `in` or close off an expression. An == is in neither
    // list, so a.has_key(k) == True becomes (k in a) == True.
    static constexpr std::string_view kBefore[] = {
        "not", "and", "or", "if", "elif", "while", "return", "(", ",", "=", "assert"};
    static constexpr std::string_view kAfter[] = {":", ")", ",", "and", "or"};
    const bool before =
        first == 0 || tokens_[first - 1].kind == TokenKind::kNewline ||
        std::any_of(std::begin(kBefore), std::end(kBefore),
                    [&](std::string_view s) { return Is(first - 1, s); });
    const bool after =
        last >= tokens_.size() || tokens_[last].kind == TokenKind::kNewline ||
        std::any_of(std::begin(kAfter), std::end(kAfter),
                    [&](std::string_view s) { return Is(last, s); });
    return before && after;
  }

  void HasKey(size_t i) {
    if (!AfterDot(i) || !Is(i + 1, "(")) return;
    const size_t close = Closing(i + 1);
    if (close >= tokens_.size() || close == i + 2) return;
    for (size_t j = i + 2; j < close; ++j) {
      // A comma directly inside the call means several arguments; one in a nested call is deeper
      // and does not count.
      if (tokens_[j].depth == tokens_[i + 1].depth + 1 && Is(j, ",")) return;
    }
    const size_t receiver = PrimaryStart(i - 2);
    if (receiver > i - 2) return;
    std::string test = Text(i + 2, close) + " in " + Text(receiver, i - 1);
    if (!PlainContext(receiver, close + 1)) test = "(" + test + ")";
    Add(receiver, close + 1, test, "d.has_key(k) to k in d");
  }

  // The top-level commas of the statement from `i`, and where it ends.
  std::vector<size_t> Commas(size_t i, size_t* end, std::string_view stop) const {
    std::vector<size_t> commas;
    const uint32_t depth = tokens_[i].depth;
    size_t j = i + 1;
    for (; j < tokens_.size() && tokens_[j].kind != TokenKind::kNewline; ++j) {
      if (tokens_[j].depth != depth) continue;
      if (!stop.empty() && Is(j, stop)) break;
      if (Is(j, ",")) commas.push_back(j);
    }
    *end = j;
    return commas;
  }

  void ExceptComma(size_t i) {
    size_t colon = 0;
    const std::vector<size_t> commas = Commas(i, &colon, ":");
    // Just one name may stand between comma and colon. In "except (A, B), e:" the inner comma is
    // deeper, which leaves a single one.
    if (commas.size() != 1 || !Is(colon, ":") || commas[0] + 2 != colon ||
        tokens_[commas[0] + 1].kind != TokenKind::kName) {
      return;
    }
    // From the end of the class to the name: ", " becomes " as ".
    found_.push_back({End(commas[0] - 1), Begin(commas[0] + 1), " as ",
                      "except E, e to except E as e"});
  }

  void RaiseComma(size_t i) {
    size_t end = 0;
    const std::vector<size_t> commas = Commas(i, &end, "");
    // Two commas mean a traceback, a comma right after raise means there is no class, and nothing
    // after the comma means no value.
    if (commas.size() != 1 || commas[0] == i + 1 || commas[0] + 1 >= end) return;
    // Only a plain or dotted name can take the bracket; "raise E(), x" stays.
    for (size_t j = i + 1; j < commas[0]; ++j) {
      if (tokens_[j].kind != TokenKind::kName && !Is(j, ".")) return;
    }
    // Two edits rather than one keep the rewrites found inside the value: the comma with its
    // blanks becomes the opening bracket, and an empty range at the statement's end takes the
    // closing one.
    found_.push_back({End(commas[0] - 1), Begin(commas[0] + 1), "(",
                      "raise E, \"t\" to raise E(\"t\")"});
    found_.push_back({End(end - 1), End(end - 1), ")", "raise E, \"t\" to raise E(\"t\")"});
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::vector<PythonRewrite> found_;
};

}  // namespace

std::vector<PythonRewrite> MigrationRewrites(std::string_view text) {
  return Rewriter(text).Run();
}

std::string ApplyRewrites(std::string_view text,
                          const std::vector<PythonRewrite>& rewrites) {
  std::string out;
  size_t at = 0;
  for (const PythonRewrite& r : rewrites) {
    // `begin` must not lie before `at`, or the unsigned length would wrap.
    out.append(text.substr(at, r.begin - at));
    out += r.text;
    at = r.end;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace zemc
