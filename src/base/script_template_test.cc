/*
 * Checks which values may fill a script template and which text a stream then writes. The type
 * rules are settled by static_assert, so a wrong answer stops the build before a test runs. The
 * tests cover the rest at run time: how placeholders are read from a text, and that the flavour
 * set on a stream picks the text of a template and of a fixed text passed as its value.
 */
#include "base/script_template.h"

#include <string>

#include "base/script_stream.h"
#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc {
namespace {

using template_detail::PlaceholdersAre;

// What the stream's Write accepts is decided by the build; these are the
// same decisions, asked of the trait.
using TextAndNumber = Template<'s', 'u'>;
static_assert(FillsTemplate<TextAndNumber, const char*, uint32_t>::value);
static_assert(FillsTemplate<TextAndNumber, char*, uint32_t>::value);
static_assert(FillsTemplate<TextAndNumber, char[20], uint32_t>::value);
static_assert(FillsTemplate<TextAndNumber, StringText, uint32_t>::value);
static_assert(FillsTemplate<TextAndNumber, CommentText, uint32_t>::value);
static_assert(FillsTemplate<TextAndNumber, FixedText, uint32_t>::value);
// The values must match the placeholders in number, order and exact type: int32_t, uint64_t and
// bool are refused for 'u' although C++ would convert them silently.
static_assert(!FillsTemplate<TextAndNumber, const char*>::value);
static_assert(
    !FillsTemplate<TextAndNumber, const char*, uint32_t, int32_t>::value);
static_assert(!FillsTemplate<TextAndNumber, uint32_t, const char*>::value);
static_assert(!FillsTemplate<TextAndNumber, const char*, int32_t>::value);
static_assert(!FillsTemplate<TextAndNumber, const char*, uint64_t>::value);
static_assert(!FillsTemplate<TextAndNumber, std::string, uint32_t>::value);
static_assert(!FillsTemplate<TextAndNumber, const char*, bool>::value);
// A template with placeholders is never a value.
static_assert(!FillsTemplate<TextAndNumber, Template<'s'>, uint32_t>::value);
static_assert(FillsTemplate<Template<'d'>, int32_t>::value);
static_assert(!FillsTemplate<Template<'d'>, uint32_t>::value);
static_assert(!FillsTemplate<Template<'u'>, StringText>::value);
static_assert(FillsTemplate<FixedText>::value);

struct KindsCase {
  const char* text;
  // Placeholder letters in order of appearance; "%%%s" gives "s", because the first two percent
  // signs are an escaped one.
  const char* kinds;
  bool same;
};

TEST(ScriptTemplate, PlaceholderKindsAreReadAsTheStreamReadsThem) {
  const KindsCase cases[] = {
      {"plain", "", true},
      {"%s and %u and %d", "sud", true},
      {"100%% %x % %", "", true},
      {"%%s is no placeholder", "", true},
      {"%%%s", "s", true},
      {"%s", "u", false},
      {"%s %s", "s", false},
      {"%s", "ss", false},
      {"", "", true},
  };
  for (const KindsCase& c : cases) {
    EXPECT_EQ(PlaceholdersAre(c.text, c.kinds), c.same) << c.text;
  }
}

constexpr Template<'s', 'u'> kFlavoured("py2 %s=%u\n", "py3 %s=%u\n");
constexpr FixedText kRule("==", "--");

// A fixed text filling a placeholder comes in the stream's flavour too.
TEST(ScriptTemplate, StreamWritesTheTextsOfItsFlavour) {
  zemc_test::TempDir temp;
  const std::string path = temp.File("out.py");
  const struct {
    ScriptFlavour flavour;
    const char* expected;
  } cases[] = {
      {ScriptFlavour::kPython2, "py2 ===7\n"},
      {ScriptFlavour::kPython3, "py3 --=7\n"},
  };
  for (const auto& c : cases) {
    ScriptStream stream;
    stream.SetFlavour(c.flavour);
    ASSERT_GE(stream.Open(path.c_str()), 0);
    EXPECT_EQ(stream.flavour(), c.flavour) << "kept through Open";
    // For Python 2, "==" fills %s and 7 fills %u, so "py2 %s=%u" becomes "py2 ===7". The suffix in
    // 7u matters, since a plain int does not fill 'u'.
    ASSERT_TRUE(stream.Write(kFlavoured, kRule, 7u));
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(zemc_test::ReadFileBytes(path), c.expected);
  }
}

TEST(ScriptTemplate, OneTextServesBothFlavours) {
  constexpr Template<'u'> kBoth("n=%u");
  EXPECT_STREQ(kBoth.Text(ScriptFlavour::kPython2), "n=%u");
  // Compares the pointers, not the characters: both flavours must share one string.
  EXPECT_EQ(kBoth.Text(ScriptFlavour::kPython2),
            kBoth.Text(ScriptFlavour::kPython3));
  EXPECT_STREQ(kEmptyText.Text(ScriptFlavour::kPython3), "");
}

}  // namespace
}  // namespace zemc
