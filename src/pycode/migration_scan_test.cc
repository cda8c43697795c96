#include "pycode/migration_scan.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace zemc {
namespace {

// "line:column name" for each construct found, in order, joined by "; ".
std::string Found(std::string_view text, CodeForm form) {
  static const char* const kNames[] = {
      "print",     "except,",   "raise,",     "backticks", "<>",
      "octal",     "L",         "ur",         "exec",      "tabs",
      "broken\\u", "u\"\"",     "\\u",        "round",     "keys[]",
      "has_key",   "xrange",    "iteritems",  "itervalues", "iterkeys",
      "basestring", "unicode",  "long",       "raw_input", "cmp=",
      ".message",  "print>>"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == kConstructCount);
  MigrationScanner scanner;
  std::string out;
  for (const ConstructAt& at : scanner.Scan(text, form)) {
    if (!out.empty()) out += "; ";
    out += std::to_string(at.line) + ":" + std::to_string(at.column) + " " +
           kNames[static_cast<uint32_t>(at.construct)];
  }
  return out;
}

struct ScanCase {
  const char* text;
  CodeForm form;
  const char* found;  // as Found() writes it; "" for nothing
};

constexpr CodeForm kBody = CodeForm::kStatements;
constexpr CodeForm kArg = CodeForm::kExpression;

class MigrationScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(MigrationScanTest, FindsTheConstructsWhereTheyStand) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(c.found, Found(c.text, c.form)) << c.text;
}

const ScanCase kScanCases[] = {
    // What Python 3 cannot import.
    {"print x\n", kBody, "1:1 print"},
    {"if x: print 'a' % y\n", kBody, "1:7 print"},
    {"a = 1; print -a\n", kBody, "1:8 print"},
    {"try:\n    f()\nexcept E, e:\n    pass\n", kBody, "3:9 except,"},
    {"raise E, \"m\"\n", kBody, "1:8 raise,"},
    {"s = `x` + `y`\n", kArg, "1:5 backticks; 1:11 backticks"},
    {"a <> b", kArg, "1:3 <>"},
    {"0777", kArg, "1:1 octal"},
    {"07", kArg, "1:1 octal"},
    {"0 + 00 + 0.7 + 0e7 + 0j", kArg, ""},
    {"10L + 0x1fl", kArg, "1:1 L; 1:7 L"},
    {"0777L", kArg, "1:1 L; 1:1 octal"},
    {"ur'a' + UR\"b\"", kArg, "1:1 ur; 1:9 ur"},
    {"exec \"a = 1\" in d\n", kBody, "1:1 exec"},
    {"if a:\n    b = 1\n\tc = 2\n", kBody, "3:2 tabs"},
    {"if a:\n\tif b:\n        c = 2\n", kBody, "3:9 tabs"},
    {"\"C:\\users\\new\"", kArg, "1:1 broken\\u"},
    {"'\\U0001F600x' + '\\U0001F6'", kArg, "1:1 \\u; 1:17 broken\\u"},
    // What Python 3 reads differently.
    {"u\"\xd5\xcb\xbb\xa7\" == t", kArg, "1:1 u\"\""},
    {"\"\\u4e2d\"", kArg, "1:1 \\u"},
    {"round(a / 2)", kArg, "1:1 round"},
    {"d.keys()[0] + d.values()[1]", kArg, "1:3 keys[]; 1:17 keys[]"},
    {"k = d.items()\nd.keys().sort()\n", kBody, "2:3 keys[]"},
    // Names only Python 2 has.
    {"d.has_key(k)", kArg, "1:3 has_key"},
    {"xrange(3)", kArg, "1:1 xrange"},
    {"[d.iteritems(), d.itervalues(), d.iterkeys()]", kArg,
     "1:4 iteritems; 1:19 itervalues; 1:35 iterkeys"},
    {"isinstance(s, basestring) or unicode(s) or long(n)", kArg,
     "1:15 basestring; 1:30 unicode; 1:44 long"},
    {"raw_input()", kArg, "1:1 raw_input"},
    {"sorted(x, cmp=f)", kArg, "1:11 cmp="},
    {"str(e.message)", kArg, "1:7 .message"},
    {"print >>f, x\n", kBody, "1:1 print>>"},
    // Forms both languages read alike: nothing to say.
    {"print(a, b)\nprint (a)\nexec(code)\nprint\n", kBody, ""},
    {"except (A, B) as e:\n    raise E(\"a, b\")\n", kBody, ""},
    {"0o17 + 0x1F + 0 + 00 + 0.5 + 0e0 + 0j + 1_000", kArg, ""},
    {"r'\\users' + b'\\u' + br'\\u' + rb'\\u' + '\\\\u'", kArg, ""},
    {"f(long=1) if a != b else round", kArg, ""},
    {"unicode = str\ndef xrange(n): pass\nx.long\n", kBody, ""},
    {"e.message = 'm'\nd.keys()\nsorted(d.keys())\n", kBody, ""},
    {"f = lambda: print -1\nd = {a: print -b}\n", kBody, ""},
    // A word in an expression is no statement.
    {"print x", kArg, ""},
    {"x = y\nprint = 3\n", kBody, ""},
    // Inside strings and comments every construct is text.
    {"'''\nprint x\n`a` <> 0777\n'''\n# print x, `a`, 10L\n", kBody, ""},
    {"\"it's `x`\" + 'say \"<>\"'", kArg, ""},
    // The second byte of a GBK character is never a backslash or a
    // backtick, however it reads as ASCII.
    {"'\x95\x5c" "u1234' + '\x81\x60'", kArg, ""},
    {"# \x81\x60\nx = '\x95\x5c'\nprint x\n", kBody, "3:1 print"},
    // Tabs used alike on every line are fine; so are blank lines.
    {"if a:\n\tb = 1\n\n\tc = 2\n", kBody, ""},
    // Python's own rule: a tab goes on to the next multiple of 8 and, for
    // the check, of 1; an indent equal by one and not by the other mixes.
    {"if a:\n   \tb\n\tc\n", kBody, "3:2 tabs"},
    // Lines joined by brackets or a backslash are one statement.
    {"x = (1,\n\tprint)\ny = 1 + \\\n  2; print z\n", kBody, "4:6 print"},
    // A triple-quoted string counts its lines.
    {"s = '''a\nb'''\nprint s\n", kBody, "3:1 print"},
};

INSTANTIATE_TEST_SUITE_P(Constructs, MigrationScanTest,
                         ::testing::ValuesIn(kScanCases));

// Each text is scanned afresh: nothing of one reaches the next.
TEST(MigrationScanner, StartsOverForEachText) {
  MigrationScanner scanner;
  EXPECT_EQ(1u, scanner.Scan("s = `x", kBody).size());
  EXPECT_EQ(1u, scanner.Scan("`y`", kArg).size());
  EXPECT_TRUE(scanner.Scan("try:\n  pass\nexcept E", kBody).empty());
  EXPECT_TRUE(scanner.Scan(", e", kArg).empty());
}

// An unclosed backtick of one text hides nothing of the next, and the
// next is placed from its own start.
TEST(MigrationScanner, AnUnclosedTextHidesNothingOfTheNext) {
  MigrationScanner scanner;
  scanner.Scan("a = `x", kArg);
  const std::vector<ConstructAt> found = scanner.Scan("b + `y`", kArg);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(Construct::kBackticks, found[0].construct);
  EXPECT_EQ(1u, found[0].line);
  EXPECT_EQ(5u, found[0].column);
}

}  // namespace
}  // namespace zemc
