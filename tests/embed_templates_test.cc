// The template tool: each template becomes a constant typed by its
// placeholders, with a second text where a variant gives Python 3 another
// one; a file it cannot turn into such constants stops the build.
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

// `expected` is only a part of the output: of the written header when `accepted` is true, of the
// error text otherwise.
struct EmbedCase {
  const char* name;
  const char* templates;  // the file's text
  const char* expected;   // in the header, or in the error line
  bool accepted;
};

// The expected parts must match the tool's line breaks and indentation exactly. In "Kinds" the
// types are 's', 'u' and 'd' only, so "%%", "%x" and a lone '%' add none. In "Variant" the text
// around the markers goes into both constants: "except E@{,X@| as X@}" gives "except E,X" first
// and "except E as X" second, and the shared %s is typed once. Both sides therefore need the same
// placeholders, and a side without any is refused too.
const EmbedCase kEmbedCases[] = {
    {"OneText", "@@ kA\nx=%s;\n",
     "Template<'s'> kA(\n    \"x=%s;\\n\"\n    \"\");", true},
    {"Kinds", "@@ kA -\n%% %s %u %x %d %", "Template<'s', 'u', 'd'> kA(", true},
    {"NoPlaceholders", "@# note\n@@ kA\nplain\n", "Template<> kA(", true},
    {"Variant", "@@ kA -\nexcept E@{,X@| as X@}: %s",
     "Template<'s'> kA(\n    \"except E,X: %s\",\n    \"except E as X: %s\");",
     true},
    {"VariantAcrossLines", "@@ kA\n@{a\nb@|c@}\n",
     "kA(\n    \"a\\n\"\n    \"b\\n\"\n    \"\",\n    \"c\\n\"\n    \"\");",
     true},
    {"EmptyVariantSide", "@@ kA -\nf(@{x@|@})", "\"f(x)\",\n    \"f()\");",
     true},
    {"LoneAtSignIsText", "@@ kA -\na@b", "\"a@b\");", true},
    {"Unclosed", "@@ kA\n@{a@|b\n", "kA has a variant marker out of place",
     false},
    {"Nested", "@@ kA\n@{a@{b@|c@}@|d@}\n",
     "kA has a variant marker out of place", false},
    {"SwitchOutside", "@@ kA\na@|b\n", "kA has a variant marker out of place",
     false},
    {"CloseWithoutSwitch", "@@ kA\n@{a@}\n",
     "kA has a variant marker out of place", false},
    {"OtherPlaceholders", "@@ kA\n@{%s@|%u@}\n",
     "kA has other placeholders in its Python 3 text", false},
    {"FewerPlaceholders", "@@ kA\n@{%s@|x@}\n",
     "kA has other placeholders in its Python 3 text", false},
};

class EmbedTemplatesTest : public ::testing::TestWithParam<EmbedCase> {};

TEST_P(EmbedTemplatesTest, WritesTypedConstantsOrRefuses) {
  const EmbedCase& c = GetParam();
  TempDir temp;
  const std::string input = temp.File("templates.txt");
  const std::string output = temp.File("out.h");
  WriteFileBytes(input, c.templates);
  ProcessResult result = RunProcess(
      ZEMC_EMBED_TEMPLATES, {"embed_templates", input, "test_text", output});
  if (!c.accepted) {
    // Asks for exactly 1, so a tool that ends with some other status does not pass as a refusal.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    return;
  }
  // Stops here on failure, since the header is read next, and shows what the tool wrote as its
  // error.
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string header = ReadFileBytes(output);
  EXPECT_NE(header.find("#include \"base/script_template.h\""),
            std::string::npos);
  EXPECT_NE(header.find(c.expected), std::string::npos) << header;
}

INSTANTIATE_TEST_SUITE_P(Tool, EmbedTemplatesTest,
                         ::testing::ValuesIn(kEmbedCases),
                         [](const ::testing::TestParamInfo<EmbedCase>& info) {
                           // Test names must be unique and hold only letters and digits.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zemc_test
