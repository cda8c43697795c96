/*
 * Looks up single elements in small texts and checks the offsets that the start and end tag scans
 * record. Scan performs one lookup and keeps its record, and the table and the single tests
 * compare that with results worked out by hand. ReferenceScan finds the same offsets with a plain
 * byte loop, and ExpectSameAsReference holds the two against each other on bracket chains, very
 * long texts and random ones. ReferenceScan accepts no attributes, so a text with a well-formed
 * attribute belongs in the table instead. The last tests try the character classes on all 256 byte
 * values.
 */
#include "xml/xml_element.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace zemc {
namespace {

// One lookup as the navigation does it: start tag, then end tag.
struct Scan {
  int start = 0;
  int end = 0;
  XmlElement element = EmptyElement();

  // The record keeps a pointer into `text`, not a copy, so the string must outlive any later call
  // of Content() or Attributes(). After a temporary, only found() and the numbers may be read.
  Scan(const std::string& text, const std::string& name) {
    element.valid = 1;
    element.text = text.data();
    element.textLength = static_cast<uint32_t>(text.size());
    start = FindStartTag(&element, name.data(),
                         static_cast<uint32_t>(name.size()));
    // The end scan works from the start tag in the record. When there is none it is not run, `end`
    // stays 0 and found() is false.
    if (start) end = FindEndTag(&element);
  }
  bool found() const { return start == 1 && end == 1; }
  std::string Content() const {
    return std::string(element.text + element.contentOffset,
                       element.contentLength);
  }
  std::string Attributes() const {
    return std::string(element.text + element.attributeOffset,
                       element.attributeLength);
  }
};

// In a case with `found` false the test returns before it looks at `content` and `attributes`, so
// their values there mean nothing.
struct ScanCase {
  const char* name;
  std::string text;
  std::string element;
  bool found;
  std::string content;     // when found
  uint32_t attributes;     // attributeCount when found
};

class ScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTest, FindsElement) {
  const ScanCase& c = GetParam();
  Scan scan(c.text, c.element);
  ASSERT_EQ(scan.found(), c.found) << c.text;
  if (!c.found) return;
  EXPECT_EQ(scan.Content(), c.content);
  EXPECT_EQ(scan.element.attributeCount, c.attributes);
  EXPECT_EQ(scan.element.hasAttributes, c.attributes > 0 ? 1u : 0u);
}

// A std::string built from a literal stops at the first zero byte, so the zero has to be added as
// a single char between two parts. Nul("ab", "<X>") gives 6 bytes.
std::string Nul(const char* before, const char* after) {
  return std::string(before) + '\0' + after;
}

// Some cases turn on the room behind the start tag: at least the name length plus 3 bytes must
// follow, the size of the shortest end tag, even if the tag closes itself. For "Name" that is 7,
// so "<Name/>" followed by 7 bytes is found and followed by 6 is not.
const ScanCase kScanCases[] = {
    {"ContentSelectsText", "x<Name>y</Name>", "Name", true, "y", 0},
    {"TwoQuotedAttributes", "<Name a=\"1\" b=\"2\">v</Name>", "Name", true, "v", 2},
    {"BlanksAroundAttributes", "<Name\n\ta = \"1\"\r\n>v</Name>", "Name", true, "v", 1},
    {"SingleQuotes", "<Name a='1'>v</Name>", "Name", false, "", 0},
    {"UnquotedValue", "<Name a=1>v</Name>", "Name", false, "", 0},
    {"LoneWord", "<Name flag>v</Name>", "Name", false, "", 0},
    {"OneOfTwoSingleQuoted", "<Name a=\"1\" b='2'>v</Name>", "Name", false, "", 0},
    {"GreaterInsideQuotesEndsTag", "<Name a=\"x>y\">v</Name>", "Name", false, "", 0},
    {"BlankBeforeCloseIsNoAttribute", "<Name >v</Name>", "Name", true, "v", 0},
    {"SelfClosingWithRoomAfter", "<Name/>1234567", "Name", true, "", 0},
    {"SelfClosingWithAttribute", "<Name a=\"1\" />1234567", "Name", true, "", 1},
    {"SelfClosingAtEndOfRange", "<Name/>123456", "Name", false, "", 0},
    {"OnlyLongerNames", "<NameX>v</NameX>", "Name", false, "", 0},
    {"LongerNameSkippedForLaterOne", "<NameX>a</NameX><Name>b</Name>", "Name", true, "b", 0},
    {"LongerEndTagFirstStopsSearch", "<Name>a</NameX></Name>", "Name", false, "", 0},
    {"ShorterEndTagPassedOver", "<Name>a</Nam></Name>", "Name", true, "a</Nam>", 0},
    {"EndTagWithBlanks", "<Name>v</Name \r\n\t>", "Name", true, "v", 0},
    {"EndTagWithOtherByte", "<Name>v</Name x>", "Name", false, "", 0},
    {"DeclarationAndCommentPassedOver",
     "<?xml version=\"1.0\"?>\n<!-- note -->\n<Name>v</Name>", "Name", true, "v", 0},
    {"ElementInsideCommentFound", "<!-- <Name>c</Name> --><Name>d</Name>", "Name", true, "c", 0},
    {"DigitAfterBracketIsNoTag", "1<2 <Name>v</Name>", "Name", true, "v", 0},
    {"NestedSameNameClosesAtInner", "<Node><Node>i</Node>o</Node>", "Node", true, "<Node>i", 0},
    {"CaseSensitive", "<name>v</name>", "Name", false, "", 0},
    // The byte that breaks a name match is passed over with the candidate.
    {"DoubleBracketLosesTag", "<<Name>v</Name>", "Name", false, "", 0},
    {"GbkName", "<\xC3\xFB>\xB3\xC6</\xC3\xFB>", "\xC3\xFB", true, "\xB3\xC6", 0},
    {"NameWithPunctuationNeverMatches", "<a:b>v</a:b>", "a:b", false, "", 0},
    {"NameWithDotDashUnderscore", "<a.b-c_d>v</a.b-c_d>", "a.b-c_d", true, "v", 0},
    {"EmptyName", "<Name>v</Name>", "", false, "", 0},
    {"RangeShorterThanNamePlusTwo", "<Name", "Name", false, "", 0},
    {"MissingEndTag", "<Name>v", "Name", false, "", 0},
    {"UnfinishedStartTag", "<Name a=\"1\"", "Name", false, "", 0},
    {"ZeroAtStart", Nul("", "<Name>v</Name>"), "Name", false, "", 0},
    {"ZeroBeforeTag", Nul("ab", "<Name>v</Name>"), "Name", false, "", 0},
    {"ZeroInContent", Nul("<Name>v", "</Name>"), "Name", false, "", 0},
    {"ZeroAtContentStart", Nul("<Name>", "v</Name>"), "Name", false, "", 0},
    {"ZeroInAttributes", Nul("<Name a=\"1\"", ">v</Name>"), "Name", false, "", 0},
    {"ZeroAfterElement", Nul("<Name>v</Name>", "<X>"), "Name", true, "v", 0},
};

INSTANTIATE_TEST_SUITE_P(
    Xml, ScannerTest, ::testing::ValuesIn(kScanCases),
    [](const ::testing::TestParamInfo<ScanCase>& info) {
      // The name becomes part of the test's name, so it must be unique in the table and made of
      // letters and digits.
      return std::string(info.param.name);
    });

TEST(Scanner, RecordsOffsetsFromRangeStart) {
  // Byte 2 opens the start tag, whose 12 bytes end before 14; "xyz" fills 14 to 16 and the end tag
  // starts at 17. The two leading bytes make an offset counted from the tag instead of the range
  // show up.
  std::string text = "ab<Name k=\"v\">xyz</Name >tail";
  Scan scan(text, "Name");
  ASSERT_TRUE(scan.found());
  const XmlElement& e = scan.element;
  EXPECT_EQ(e.nameLength, 4u);
  EXPECT_EQ(e.hasStartTag, 1u);
  EXPECT_EQ(e.startTagOffset, 2u);
  EXPECT_EQ(e.startTagLength, 12u);  // <Name k="v">
  EXPECT_EQ(scan.Attributes(), "k=\"v\"");
  EXPECT_EQ(e.contentOffset, 14u);
  EXPECT_EQ(e.contentLength, 3u);
  EXPECT_EQ(e.endTagOffset, 17u);
  EXPECT_EQ(e.endTagLength, 8u);  // </Name >
  EXPECT_EQ(e.hasEndTag, 1u);
  EXPECT_EQ(e.hasContent, 1u);
  EXPECT_EQ(e.selfClosing, 0u);
}

TEST(Scanner, SelfClosingRecordPointsAtItsTag) {
  std::string text = "..<Name a=\"1\"/>1234567";
  Scan scan(text, "Name");
  ASSERT_TRUE(scan.found());
  const XmlElement& e = scan.element;
  EXPECT_EQ(e.selfClosing, 1u);
  EXPECT_EQ(e.startTagLength, 13u);
  EXPECT_EQ(e.endTagOffset, e.startTagOffset);
  EXPECT_EQ(e.endTagLength, e.startTagLength);
  // The content offset stays 0 and does not point behind the tag at 15, so it cannot be used to
  // find where a self-closing element ends.
  EXPECT_EQ(e.contentOffset, 0u);
  EXPECT_EQ(e.contentLength, 0u);
  EXPECT_EQ(scan.Attributes(), "a=\"1\"");
}

TEST(Scanner, ScansStayInsideTheirRange) {
  // The range ends inside the tags; the bytes after it must not count.
  std::string text = "<Name>v</Name>";
  // The cuts run from 0 to 13 of the 14 bytes, so even the longest text still lacks the last '>'.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    Scan scan(text.substr(0, cut), "Name");
    EXPECT_FALSE(scan.found()) << cut;
  }
}

// One record serves all the calls, in this order: the end scan and the attribute check are refused
// because no earlier call has recorded a start tag.
TEST(Scanner, RefusesRecordsNotReadyForAScan) {
  std::string text = "<Name>v</Name>";
  XmlElement e = EmptyElement();
  e.text = text.data();
  e.textLength = static_cast<uint32_t>(text.size());
  EXPECT_EQ(FindStartTag(&e, "Name", 4), 0) << "valid is not set";
  e.valid = 1;
  EXPECT_EQ(FindStartTag(nullptr, "Name", 4), 0);
  EXPECT_EQ(FindStartTag(&e, nullptr, 4), 0);
  EXPECT_EQ(FindEndTag(&e), 0) << "no start tag yet";
  EXPECT_EQ(FindEndTag(nullptr), 0);
  EXPECT_EQ(CountAttributes(&e), 0) << "no attributes";
  EXPECT_EQ(CountAttributes(nullptr), 0);
}

// The scans, written the plain way: byte after byte, exactly as the rules
// read, with a byte 0 ending the range. The scanner proper skips ahead in
// large steps and must land where this one does.
struct ReferenceScan {
  bool found = false;
  // A startTagLength of 0 also means that no start tag was found; a real one has at least 3 bytes,
  // as in "<N>".
  uint32_t startTagOffset = 0, startTagLength = 0, selfClosing = 0;
  uint32_t endTagOffset = 0, endTagLength = 0;

  ReferenceScan(const std::string& text, const std::string& name) {
    const size_t n = name.size();
    // The shortest start tag is the name plus '<' and '>'. "<Name" has 5 bytes where 6 are needed,
    // so it is refused before any scan.
    if (n == 0 || text.size() < n + 2) return;
    // Without a zero byte find() gives npos and the minimum is the text's size. `end` limits what
    // is read, while the length checks use the full size.
    const size_t end = std::min(text.find('\0'), text.size());
    // strchr also matches the terminator of its string, so a zero byte would pass as a blank
    // without the second test.
    auto blank = [](char c) { return std::strchr("\r\n\t ", c) && c != 0; };
    size_t i = 0;
    while (i < end) {
      char next = i + 1 < end ? text[i + 1] : '\0';
      // Such a '<' costs one byte only and nothing is skipped as a unit, which is why an element
      // inside a comment is found. `next` is 0 only when '<' is the last byte of the range.
      if (text[i] != '<' || next == '\0' || IsDigit(next) ||
          IsMarkupStart(next)) {
        ++i;
        continue;
      }
      size_t j = i + 1;
      size_t k = 0;
      // A name holding punctuation can never match in full: for "a:b" the loop stops at ':' with k
      // at 1.
      while (k < n && j < end && text[j] == name[k] &&
             IsNameChar(static_cast<unsigned char>(text[j]))) {
        ++j;
        ++k;
      }
      if (k == n && j < end && text[j] == '>') {
        Start(i, j + 1, false);
        break;
      }
      if (k == n && j + 1 < end && text[j] == '/' && text[j + 1] == '>') {
        Start(i, j + 2, true);
        break;
      }
      if (k == n && j < end && blank(text[j])) {
        // Attribute text without '=' never counts, so only a tag that
        // closes right after its blanks is found.
        size_t close = text.find('>', j);
        if (close >= end) return;
        // A '/' right before '>' is left out of the attribute text and marks the tag as
        // self-closing. In "<N />" j is 2, close 4 and stop 3, so only the blank remains and the
        // tag is 5 bytes long.
        size_t stop = close > j + 1 && text[close - 1] == '/' ? close - 1 : close;
        size_t a = j;
        while (a < stop && blank(text[a])) ++a;
        // Anything but blanks here ends the whole search; later tags of the same name are not
        // tried.
        if (a < stop) return;
        Start(i, close + 1, stop != close);
        break;
      }
      if (j >= end) return;
      // The byte that broke the match is skipped too, even if it is a '<'. In "<<Name>" the match
      // fails at byte 1 and the scan goes on at 2, so the tag at 1 is lost.
      i = j + 1;
    }
    if (startTagLength == 0) return;
    const size_t content = startTagOffset + startTagLength;
    // Counts to the end of the text, not to `end`, so bytes behind a zero still count as room. The
    // subtraction cannot wrap, as the tag lies inside the text.
    if (text.size() - content < n + 3) return;
    if (selfClosing) {
      endTagOffset = startTagOffset;
      endTagLength = startTagLength;
      found = true;
      return;
    }
    for (size_t p = content; p < end;) {
      if (text[p] != '<' || p + 1 >= end || text[p + 1] != '/') {
        ++p;
        continue;
      }
      size_t j = p + 2;
      size_t k = 0;
      while (k < n && j < end && text[j] == name[k]) {
        ++j;
        ++k;
      }
      // An end tag that differs within the name is passed over together with the differing byte.
      // "</Nam></Name>" goes on behind the first '>' and finds the second tag, while "</Na</Name>"
      // loses it with the '<'.
      if (k < n) {
        p = j + 1;
        continue;
      }
      // Once the whole name has matched, a wrong byte behind it stops the search for good:
      // "</NameX></Name>" is not found.
      if (j >= end || !IsTagDelimiter(static_cast<unsigned char>(text[j]))) {
        return;
      }
      while (j < end && blank(text[j])) ++j;
      if (j >= end || text[j] != '>') return;
      // The first matching end tag wins and depth is not counted, so an outer element closes at
      // the end tag of an inner one with the same name.
      endTagOffset = static_cast<uint32_t>(p);
      endTagLength = static_cast<uint32_t>(j + 1 - p);
      found = true;
      return;
    }
  }

  // `close` is one past the '>', so the difference is the tag's full length.
  void Start(size_t open, size_t close, bool self) {
    startTagOffset = static_cast<uint32_t>(open);
    startTagLength = static_cast<uint32_t>(close - open);
    selfClosing = self ? 1 : 0;
  }
};

// A failed ASSERT leaves only this function. A caller that should stop as well has to ask
// HasFatalFailure().
void ExpectSameAsReference(const std::string& text, const std::string& name) {
  ReferenceScan expected(text, name);
  Scan scan(text, name);
  ASSERT_EQ(scan.found(), expected.found) << '"' << text << "\" " << name;
  if (!expected.found) return;
  const XmlElement& e = scan.element;
  ASSERT_EQ(e.startTagOffset, expected.startTagOffset) << text;
  ASSERT_EQ(e.startTagLength, expected.startTagLength) << text;
  ASSERT_EQ(e.selfClosing, expected.selfClosing) << text;
  ASSERT_EQ(e.endTagOffset, expected.endTagOffset) << text;
  ASSERT_EQ(e.endTagLength, expected.endTagLength) << text;
}

// A '<' that ends a failed comparison is passed over, and whether the '<'
// before it was itself passed over decides in turn: chains of both
// lengths, for start and for end tags, at both ends of long ranges.
TEST(Scanner, PassedOverBracketsChainAsTheBytesRead) {
  const std::string padding(40, 'x');
  // An even run of brackets loses the tag and an odd one keeps it: in "<<<Name>" the first '<'
  // takes the second with it and the third opens the tag.
  const char* const texts[] = {
      "<<Name>v</Name>",        "<<<Name>v</Name>",
      "<<<<Name>v</Name>",      "<Na<Name>v</Name>",
      "<Na<Na<Name>v</Name>",   "<Name<Name>v</Name>",
      "<Na<<Name>v</Name>",     "<Name>v</Na</Name>",
      "<Name>v</Na</Na</Name>", "<Name>v</</Name>",
      "<Name>v<</Name>",        "<Name>v</N</Na</Nam</Name>",
      "<N<Name/>..........",    "<Name>v</Name</Name>",
  };
  for (const char* text : texts) {
    ExpectSameAsReference(text, "Name");
    ExpectSameAsReference(padding + text + padding, "Name");
    ExpectSameAsReference(padding + text, "Name");
  }
}

// Every whole name followed by '<' passes over the next tag, so whether a
// tag is arrived at depends on all the tags before it. Judging each one
// afresh would walk back over all of them: such texts must still be
// scanned in linear time.
TEST(Scanner, LongChainsOfPassedOverTagsStayLinear) {
  std::string starts;
  std::string ends = "<Id>";
  // The count is even on purpose of the pairing: tag 0 passes over tag 1, tag 2 over tag 3, so the
  // last tag, number 200000, is reached. Going back over all earlier tags for each one would take
  // about 20 billion steps.
  for (int i = 0; i < 200000; ++i) {
    starts += "<Id";
    ends += "</I";
  }
  for (const std::string& text :
       {starts + "<Id>v</Id>", starts + "x<Id>v</Id>", ends + "</Id>"}) {
    auto begin = std::chrono::steady_clock::now();
    ExpectSameAsReference(text, "Id");
    // The time covers the reference scan as well, so both must stay linear to keep under the
    // limit.
    std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took.count(), 2.0) << text.size();
  }
}

// Random texts over the bytes the scans care about, against the plain
// scans: every place a tag can start, end or be passed over.
TEST(Scanner, AgreesWithBytewiseScanOnRandomText) {
  // Repeated entries make a byte more likely: '<' is 3 of 18. There is no '=' or quote, so no
  // well-formed attribute can arise, which ReferenceScan would refuse.
  const char alphabet[] = {'<', '<', '<', '/', '/', '>', '>', 'N', 'N',
                           'a', 'a', 'm', ' ', '\n', 'x', '1', '!', '\0'};
  const char* const names[] = {"N", "Na", "Nam", "aN", "NN"};
  // A fixed seed gives the same texts on each run, so a failure can be repeated. The product wraps
  // in 32 bits, and the shift drops the low bits, which repeat after short periods in such a
  // generator.
  uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int round = 0; round < 60000; ++round) {
    std::string text(next() % 48, ' ');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    // Zero bytes rarely, so that most texts are scanned to their end.
    for (char& c : text) {
      // Seven of eight zeros become 'x', which leaves about one zero in 144 bytes.
      if (c == '\0' && next() % 8 != 0) c = 'x';
    }
    ExpectSameAsReference(text, names[round % 5]);
    // Stops at the first text that differs rather than reporting up to 60000 of them.
    if (HasFatalFailure()) return;
  }
}

TEST(CharacterClasses, NameCharactersExcludeBlanksAndPunctuation) {
  const std::string excluded =
      std::string("\t\n\r !\"#$%&'()*+,/:;<=>?@[\\]^`{|}~");
  int count = 0;
  for (int c = 0; c < 256; ++c) {
    bool expected = excluded.find(static_cast<char>(c)) == std::string::npos;
    EXPECT_EQ(IsNameChar(static_cast<unsigned char>(c)), expected) << c;
    if (!expected) ++count;
  }
  // Four blanks and 29 punctuation marks. The count also catches a byte missing from `excluded`
  // and from the table alike.
  EXPECT_EQ(count, 33);
  EXPECT_TRUE(IsNameChar('-') && IsNameChar('.') && IsNameChar('_'));
  // Zero counts as a name byte in the table, so a scan must check for the end of its range itself;
  // the class test will not stop it.
  EXPECT_TRUE(IsNameChar(0x00) && IsNameChar(0x7F) && IsNameChar(0x80) &&
              IsNameChar(0xFF));
}

TEST(CharacterClasses, DelimitersMarkupAndDigits) {
  for (int c = 0; c < 256; ++c) {
    auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(IsTagDelimiter(b), std::strchr("\r\n\t >", c) != nullptr && c != 0) << c;
    EXPECT_EQ(IsMarkupStart(b), c == '?' || c == '!') << c;
    EXPECT_EQ(IsDigit(b), c >= '0' && c <= '9') << c;
  }
}

}  // namespace
}  // namespace zemc
