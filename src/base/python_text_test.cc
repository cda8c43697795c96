#include "base/python_text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

using zemc::PythonTextPlace;

// Two GBK characters whose second byte is a backslash (0x815C) or an at
// sign (0x9140): neither byte may be taken for the ASCII character.
const std::string kTrail5C = "\x81\x5c";
const std::string kTrail40 = "\x91\x40";

std::string Escaped(const std::string& text, PythonTextPlace place,
                    bool quoteFollows = false) {
  std::string out;
  zemc::WritePythonText(text.c_str(), place, quoteFollows,
                        [&out](const char* bytes, size_t n) {
                          out.append(bytes, n);
                          return true;
                        });
  return out;
}

struct EscapeCase {
  std::string text;
  std::string inString;
  std::string inComment;
};

TEST(PythonTextTest, EscapesEverySpecialByteAndOnlyThose) {
  const EscapeCase cases[] = {
      // Safe texts come out unchanged, GBK characters of every kind too.
      {"Check balance", "Check balance", "Check balance"},
      {"", "", ""},
      {"a'b''c", "a'b''c", "a'b''c"},
      {"\xb2\xe9\xd5\xcb", "\xb2\xe9\xd5\xcb", "\xb2\xe9\xd5\xcb"},
      {kTrail5C + kTrail40, kTrail5C + kTrail40, kTrail5C + kTrail40},
      {"tab\there", "tab\there", "tab\there"},
      // The special bytes.
      {"a\\b", "a\\\\b", "a\\\\b"},
      {"\\x41", "\\\\x41", "\\\\x41"},
      {"say \"hi\"", "say \\\"hi\\\"", "say \"hi\""},
      {"one\ntwo", "one\\ntwo", "one\ntwo"},
      {"one\rtwo", "one\\rtwo", "one\rtwo"},
      {"end\\", "end\\\\", "end\\\\"},
      {"'''", "'''", "''\\'"},
      {"''''''", "''''''", "''\\'''\\'"},
      {"x'''y'''", "x'''y'''", "x''\\'y''\\'"},
      // A trail byte 0x5C next to real special bytes.
      {kTrail5C + "\"", kTrail5C + "\\\"", kTrail5C + "\""},
      {kTrail5C + "\\", kTrail5C + "\\\\", kTrail5C + "\\\\"},
      {"\\" + kTrail5C, "\\\\" + kTrail5C, "\\\\" + kTrail5C},
      // A character between quotes breaks their run.
      {"''" + kTrail5C + "'", "''" + kTrail5C + "'", "''" + kTrail5C + "'"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(c.inString, Escaped(c.text, PythonTextPlace::kStringLiteral))
        << c.text;
    EXPECT_EQ(c.inComment, Escaped(c.text, PythonTextPlace::kCommentBlock))
        << c.text;
  }
}

// Only a quote that ends the text can join the template's closing quotes.
TEST(PythonTextTest, CommentTextEndingInAQuoteBeforeAQuote) {
  const PythonTextPlace block = PythonTextPlace::kCommentBlock;
  EXPECT_EQ("it\\'", Escaped("it'", block, true));
  EXPECT_EQ("it'", Escaped("it'", block, false));
  EXPECT_EQ("'\\'", Escaped("''", block, true));
  EXPECT_EQ("'x", Escaped("'x", block, true));
  EXPECT_EQ("", Escaped("", block, true));
  // In a string literal quotes of either kind never matter.
  EXPECT_EQ("it'", Escaped("it'", PythonTextPlace::kStringLiteral, true));
}

TEST(PythonTextTest, StopsWhenTheSinkRefuses) {
  int calls = 0;
  bool written = zemc::WritePythonText(
      "a\"b\"c", PythonTextPlace::kStringLiteral, false,
      [&calls](const char*, size_t) { return ++calls < 2; });
  EXPECT_FALSE(written);
  EXPECT_EQ(2, calls);
}

TEST(PythonTextTest, FindsOnlyWholeCharacters) {
  const std::string desp = "N" + kTrail40 + "1@Check";
  const char* at = zemc::FindGbkCharacter(desp.c_str(), '@');
  ASSERT_NE(nullptr, at);
  EXPECT_STREQ("@Check", at);
  EXPECT_EQ(nullptr, zemc::FindGbkCharacter((kTrail40 + kTrail40).c_str(), '@'));
  EXPECT_EQ(nullptr, zemc::FindGbkCharacter(nullptr, '@'));
  EXPECT_STREQ("@", zemc::FindGbkCharacter("@", '@'));
}

// A script for Python 3 runs under 2.7 too: it can use neither language's
// keywords as names.
TEST(PythonTextTest, NamesTable) {
  using zemc::ScriptFlavour;
  struct {
    const char* text;
    bool part;
    bool name;   // in a script for Python 2.7
    bool name3;  // in a script for Python 3
  } cases[] = {
      {"Q100", true, true, true},   {"_private", true, true, true},
      {"100", true, false, false},  {"", true, false, false},
      {"a-b", false, false, false}, {"b.c", false, false, false},
      {"a b", false, false, false}, {"\xb2\xe9\xd5\xcb", false, false, false},
      {"if", true, false, false},   {"print", true, false, false},
      {"exec", true, false, false}, {"yield", true, false, false},
      {"None", true, true, false},  {"True", true, true, false},
      {"False", true, true, false}, {"nonlocal", true, true, false},
      {"async", true, true, false}, {"await", true, true, false},
      {"iff", true, true, true},    {"Print", true, true, true},
      {"match", true, true, true},  {"a\"", false, false, false},
      {"x\n", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.part, zemc::IsPythonNamePart(c.text)) << c.text;
    EXPECT_EQ(c.name, zemc::IsPythonName(c.text, ScriptFlavour::kPython2))
        << c.text;
    EXPECT_EQ(c.name3, zemc::IsPythonName(c.text, ScriptFlavour::kPython3))
        << c.text;
  }
  EXPECT_FALSE(zemc::IsPythonNamePart(nullptr));
  EXPECT_FALSE(zemc::IsPythonName(nullptr, ScriptFlavour::kPython3));
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The interpreter itself is the judge: each escaped text, put between the
// quotes the templates use, must read back as the very bytes of the text.
TEST(PythonTextTest, PythonReadsEveryEscapedTextBack) {
  const std::vector<std::string> texts = {
      "plain",
      "a\\b\\x41\\N{DASH}\\u0041\\",
      "say \"hi\" \"\"\"",
      "line one\nline two\rthree\r\n",
      "'''''''",
      "it'",
      "''",
      kTrail5C + "\"" + kTrail5C + "\\" + kTrail5C,
      kTrail40 + "@" + kTrail5C + "'''" + kTrail5C,
      "\xb2\xe9\xd5\xcb\\\xd3\xe0\xb6\xee'",
  };
  std::string script = "# -*- coding: gbk -*-\n";
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const std::string expected = "'" + Hex(text) + "'.decode('hex')";
    script += "assert \"" +
              Escaped(text, PythonTextPlace::kStringLiteral) +
              "\" == " + expected + ", " + std::to_string(i) + "\n";
    // Python reads a CR in the source as a line end, which only a comment
    // may shrug off: compare the block without CRs.
    std::string noCr;
    for (char c : text) {
      if (c != '\r') noCr += c;
    }
    script += "x = '''" +
              Escaped(noCr, PythonTextPlace::kCommentBlock, true) + "'''\n";
    script += "assert x == '" + Hex(noCr) + "'.decode('hex'), 'c" +
              std::to_string(i) + "'\n";
  }
  script += "print 'ok'\n";
  TempDir dir;
  WriteFileBytes(dir.File("read_back.py"), script);
  ProcessResult run =
      RunProcess(ZEMC_PYTHON2, {"python2", dir.File("read_back.py")});
  EXPECT_EQ("ok\n", run.out) << run.err;
  EXPECT_EQ(0, run.status) << run.err;
}

TEST(SplitReferenceTest, SplitsAtTheFirstDot) {
  struct {
    const char* text;
    const char* module;
    const char* method;
  } cases[] = {
      {"acct.debit", "acct", "debit"},
      {"a.b.c", "a", "b.c"},
      {"debit", nullptr, "debit"},
      {".x", "", "x"},
      {"x.", "x", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    char* module = nullptr;
    char* method = nullptr;
    zemc::SplitReference(text.data(), &module, &method);
    if (c.module == nullptr) {
      EXPECT_EQ(nullptr, module) << c.text;
    } else {
      EXPECT_STREQ(c.module, module) << c.text;
    }
    EXPECT_STREQ(c.method, method) << c.text;
  }
}

}  // namespace
}  // namespace zemc_test
