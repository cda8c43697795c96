#include "base/source_encoding.h"

#include <iconv.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace zemc {
namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

TEST(SourceEncodingTest, DeclaredCharsetTable) {
  struct {
    const char* text;
    SourceCharset charset;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project/>",
       SourceCharset::kUtf8},
      {"<?xml version='1.0' encoding='utf8'?>", SourceCharset::kUtf8},
      {"\n  <?xml version=\"1.0\"\n encoding = \"Utf-8\" ?>",
       SourceCharset::kUtf8},
      {"\xEF\xBB\xBF<Project/>", SourceCharset::kUtf8},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?>",
       SourceCharset::kUtf8},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?>", SourceCharset::kGbk},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?>", SourceCharset::kGbk},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", SourceCharset::kGbk},
      {"<?xml version=\"1.0\"?><Desp>encoding=\"UTF-8\"</Desp>",
       SourceCharset::kGbk},
      {"<?xml version=\"1.0\" encoding=UTF-8?>", SourceCharset::kGbk},
      {"<Project><?xml encoding=\"UTF-8\"?>", SourceCharset::kGbk},
      {"<?xml version=\"1.0\" myencoding=\"UTF-8\"?>", SourceCharset::kGbk},
      {"<?xml encoding=\"UTF-8\"", SourceCharset::kGbk},
      {"", SourceCharset::kGbk},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(c.charset,
              DeclaredCharset(text.data(), static_cast<uint32_t>(text.size())))
        << c.text;
  }
  EXPECT_EQ(SourceCharset::kGbk, DeclaredCharset(nullptr, 0));
}

// A loaded buffer of the text, as the loader leaves it: not terminated.
class LoadedText {
 public:
  explicit LoadedText(const std::string& text) : bytes_(text + "#####") {
    source_.size = sizeof(SourceBuffer);
    source_.text = &bytes_[0];
    source_.length = static_cast<uint32_t>(text.size());
  }
  EncodingFault Take() { return TakeSourceAsGbk(&source_); }
  std::string Text() const { return std::string(source_.text, source_.length); }

 private:
  std::string bytes_;
  SourceBuffer source_ = {};
};

const char kUtf8Head[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(SourceEncodingTest, Utf8DocumentBecomesGbk) {
  // 查账 and 乗 (whose GBK second byte is 0x5C) in UTF-8.
  LoadedText loaded(std::string(kUtf8Head) +
                    "<Desp>\xE6\x9F\xA5\xE8\xB4\xA6 \xE4\xB9\x97</Desp>");
  EXPECT_EQ(EncodingFault::kNone, loaded.Take().kind);
  EXPECT_EQ(std::string(kUtf8Head) + "<Desp>\xB2\xE9\xD5\xCB \x81\x5C</Desp>",
            loaded.Text());
}

TEST(SourceEncodingTest, ByteOrderMarkIsDropped) {
  LoadedText ascii(std::string(kUtf8Mark) + "<Project/>");
  EXPECT_EQ(EncodingFault::kNone, ascii.Take().kind);
  EXPECT_EQ("<Project/>", ascii.Text());

  LoadedText chinese(std::string(kUtf8Mark) + "<A>\xE6\x9F\xA5</A>");
  EXPECT_EQ(EncodingFault::kNone, chinese.Take().kind);
  EXPECT_EQ("<A>\xB2\xE9</A>", chinese.Text());
}

TEST(SourceEncodingTest, FaultsNameTheirLineAndLeaveTheText) {
  struct {
    std::string text;
    EncodingFault::Kind kind;
    uint32_t line;
  } cases[] = {
      // UTF-8 documents: malformed, overlong, a lone surrogate, a
      // truncated sequence, then characters GBK has no code for: an emoji,
      // and the euro sign, which iconv would make the byte 0x80 that
      // Python's GBK refuses.
      {std::string(kUtf8Head) + "<A>\n<B>\xFF</B>", EncodingFault::kInvalidUtf8,
       3},
      {std::string(kUtf8Head) + "<A>\xC0\xAF</A>", EncodingFault::kInvalidUtf8,
       2},
      {std::string(kUtf8Head) + "\n<A>\xED\xA0\x80</A>",
       EncodingFault::kInvalidUtf8, 3},
      {std::string(kUtf8Head) + "<A>\xE6\x9F", EncodingFault::kInvalidUtf8, 2},
      {std::string(kUtf8Head) + "\n\n<A>\xF0\x9F\x98\x80</A>",
       EncodingFault::kNotInGbk, 4},
      {std::string(kUtf8Head) + "<A>\xE2\x82\xAC</A>", EncodingFault::kNotInGbk,
       2},
      // GBK documents: a UTF-8 text that is no GBK, a lone 0x80 or 0xFF, a
      // lead byte without its second byte, a pair GBK leaves unassigned.
      {"<A>\n\xE6\x9F\xA5</A>", EncodingFault::kInvalidGbk, 2},
      {"<A>\x80</A>", EncodingFault::kInvalidGbk, 1},
      {"<A>\n\n\xFF</A>", EncodingFault::kInvalidGbk, 3},
      {"<A>\xB2\xE9\xB2", EncodingFault::kInvalidGbk, 1},
      {"<A>\xB2\x0A</A>", EncodingFault::kInvalidGbk, 1},
      {"<A>\n\xAA\xA1</A>", EncodingFault::kInvalidGbk, 2},
  };
  for (const auto& c : cases) {
    LoadedText loaded(c.text);
    EncodingFault fault = loaded.Take();
    EXPECT_EQ(c.kind, fault.kind) << c.text;
    EXPECT_EQ(c.line, fault.line) << c.text;
    EXPECT_EQ(c.text, loaded.Text());
  }
}

TEST(SourceEncodingTest, GbkDocumentIsKeptAsItIs) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<A>\xB2\xE9\xD5\xCB\x81\x5C"
      "\x91\x40\x81\x80\xFE\x4F plain</A>";
  LoadedText loaded(text);
  EXPECT_EQ(EncodingFault::kNone, loaded.Take().kind);
  EXPECT_EQ(text, loaded.Text());
}

TEST(SourceEncodingTest, FindInvalidGbkStopsAtTheFirstBadCharacter) {
  const std::string text = "ab\xB2\xE9\x80\xB2\xE9";
  EXPECT_EQ(4u, FindInvalidGbk(text.data(), static_cast<uint32_t>(text.size())));
  EXPECT_EQ(4u, FindInvalidGbk(text.data(), 4));
  EXPECT_EQ(0u, FindInvalidGbk("", 0));
}

// The check learns which pairs are assigned from iconv once per pair kind;
// it must judge each pair as iconv does when given that pair alone, and
// find an unassigned one wherever it stands among ASCII and good pairs.
TEST(SourceEncodingTest, FindInvalidGbkJudgesEveryPairAsIconvDoes) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string assigned;
  std::vector<std::string> unassigned;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      char* in = &pair[0];
      size_t inLeft = 2;
      char out[8];
      char* outPtr = out;
      size_t outLeft = sizeof out;
      bool taken = iconv(cd, &in, &inLeft, &outPtr, &outLeft) !=
                   static_cast<size_t>(-1);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      (taken ? assigned : unassigned.emplace_back()) += pair;
    }
  }
  iconv_close(cd);
  ASSERT_GT(unassigned.size(), 0u);
  const auto size = static_cast<uint32_t>(assigned.size());
  EXPECT_EQ(size, FindInvalidGbk(assigned.data(), size));
  for (size_t i = 0; i < unassigned.size(); i += 37) {
    std::string text = "<A>x</A>" + assigned.substr(2 * i, 6) + "<B>" +
                       unassigned[i] + assigned.substr(0, 4);
    EXPECT_EQ(17u, FindInvalidGbk(text.data(),
                                  static_cast<uint32_t>(text.size())))
        << i;
  }
}

TEST(SourceEncodingTest, Utf8FromGbkReplacesWhatGbkDoesNotDefine) {
  struct {
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"plain <ASCII> & text", "plain <ASCII> & text"},
      {"\xD3\xE0\xB6\xEE", "\xE4\xBD\x99\xE9\xA2\x9D"},  // two characters
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                  // never a lead byte
      {"\xD3\xE0\xB6", "\xE4\xBD\x99\xEF\xBF\xBD"},          // cut short
      {std::string("x\0y", 3), std::string("x\0y", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.utf8, Utf8FromGbk(c.gbk.data(), c.gbk.size())) << c.gbk;
  }
  EXPECT_EQ("", Utf8FromGbk(nullptr, 3));
  EXPECT_EQ("", Utf8FromGbk(nullptr));
  EXPECT_EQ("\xE4\xBD\x99", Utf8FromGbk("\xD3\xE0"));
  const std::string big(10000, '\xB0');  // crosses the conversion buffer
  const std::string bigText = big + "\xA1";
  EXPECT_EQ(15000u, Utf8FromGbk(bigText.data(), bigText.size()).size() - 3);
}

}  // namespace
}  // namespace zemc
