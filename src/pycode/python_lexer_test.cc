#include "pycode/python_lexer.h"

#include <string>

#include "gtest/gtest.h"

namespace zemc {
namespace {

// The tokens of a text, each as "line:column text" (names, numbers,
// strings and operators), "NL" for the end of a logical line and "TAB"
// where Python 3 refuses an indentation, joined by " | ".
std::string Tokens(std::string_view text) {
  PythonLexer lexer(text);
  std::string out;
  for (Token token = lexer.Next(); token.kind != TokenKind::kEnd;
       token = lexer.Next()) {
    if (!out.empty()) out += " | ";
    out += std::to_string(token.line) + ":" + std::to_string(token.column) +
           " ";
    if (token.kind == TokenKind::kNewline) {
      out += "NL";
    } else if (token.kind == TokenKind::kInconsistentIndent) {
      out += "TAB";
    } else {
      out += std::string(token.text);
    }
  }
  return out;
}

struct LexCase {
  const char* text;
  const char* tokens;
};

class PythonLexerTest : public ::testing::TestWithParam<LexCase> {};

TEST_P(PythonLexerTest, ReadsTheTokensOfBothLanguages) {
  EXPECT_EQ(GetParam().tokens, Tokens(GetParam().text)) << GetParam().text;
}

const LexCase kLexCases[] = {
    {"a<>b != c", "1:1 a | 1:2 <> | 1:4 b | 1:6 != | 1:9 c | 1:10 NL"},
    {"x **= 2 // 3 >> `y`",
     "1:1 x | 1:3 **= | 1:7 2 | 1:9 // | 1:12 3 | 1:14 >> | 1:17 ` | "
     "1:18 y | 1:19 ` | 1:20 NL"},
    // Prefixes of either language, in any case; a name before a quote
    // that is no prefix stays a name.
    {"ur'a' Rb\"b\" f'c' x'd'",
     "1:1 ur'a' | 1:7 Rb\"b\" | 1:13 f'c' | 1:18 x | 1:19 'd' | 1:22 NL"},
    {"0x1FL 1.5e-3j 0777 .5 1_000",
     "1:1 0x1FL | 1:7 1.5e-3j | 1:15 0777 | 1:20 .5 | 1:23 1_000 | 1:28 NL"},
    // Escaped quotes, triple quotes over lines, a backslash before a line
    // end inside a string.
    {"'a\\'b' \"\"\"x\n\"y\"\n\"\"\" 'c\\\nd' z",
     "1:1 'a\\'b' | 1:8 \"\"\"x\n\"y\"\n\"\"\" | 3:5 'c\\\nd' | 4:4 z | 4:5 NL"},
    // A string not closed ends at its line.
    {"'abc\nx", "1:1 'abc | 1:5 NL | 2:1 x | 2:2 NL"},
    // Brackets and backslashes join lines; comments and blank lines make
    // no logical line.
    {"f(a,\n  b) \\\n + 1  # c\n\n# d\ny",
     "1:1 f | 1:2 ( | 1:3 a | 1:4 , | 2:3 b | 2:4 ) | 3:2 + | 3:4 1 | "
     "3:10 NL | 6:1 y | 6:2 NL"},
    {"a\r\nb\rc", "1:1 a | 1:2 NL | 2:1 b | 2:2 NL | 3:1 c | 3:2 NL"},
    // GBK: a two-byte character is one step, its second byte never a
    // quote's escape, a backtick or a bracket.
    {"'\x95\x5c' \x81\x60 # \x81\x5b",
     "1:1 '\x95\x5c' | 1:6 \x81\x60 | 1:13 NL"},
    // Tabs that compare one way at 8 columns and another at 1; reported
    // once, as Python stops there.
    {"if a:\n        b\n\tc\n\td",
     "1:1 if | 1:4 a | 1:5 : | 1:6 NL | 2:9 b | 2:10 NL | 3:2 TAB | 3:2 c | "
     "3:3 NL | 4:2 d | 4:3 NL"},
    {"if a:\n\tb\nc", "1:1 if | 1:4 a | 1:5 : | 1:6 NL | 2:2 b | 2:3 NL | "
                      "3:1 c | 3:2 NL"},
};

INSTANTIATE_TEST_SUITE_P(Texts, PythonLexerTest,
                         ::testing::ValuesIn(kLexCases));

TEST(PythonLexer, CountsTheBracketsOpenBeforeEachToken) {
  PythonLexer lexer("f([1], {2})");
  std::string depths;
  for (Token token = lexer.Next(); token.kind != TokenKind::kEnd;
       token = lexer.Next()) {
    depths += std::to_string(token.depth);
  }
  // f ( [ 1 ] , { 2 } ) NL: a closing bracket at the depth of its opening.
  EXPECT_EQ("00121112100", depths);
}

}  // namespace
}  // namespace zemc
