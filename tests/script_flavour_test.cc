// The option -p on every case of tests/cases: -p2 changes nothing, and -p3
// changes nothing but the constructs Python 3 refuses, which take their
// portable forms: `except E as X:` and `key in dict`.
#include <regex>
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

// The expected script of a case as -p3 writes it. The cases' own code
// (inline functions, arguments, debug code) uses neither construct.
std::string PortableForms(const std::string& script) {
  static const std::regex kNotHasKey(R"(not (\w+)\.has_key\(("\w+")\))");
  static const std::regex kHasKey(R"((\w+)\.has_key\(("\w+")\))");
  std::string text = std::regex_replace(script, kNotHasKey, "$2 not in $1");
  text = std::regex_replace(text, kHasKey, "$2 in $1");
  return ReplaceAll(std::move(text),
                    "except Exception,PyExcp:", "except Exception as PyExcp:");
}

TEST(PortableForms, RewritesBothConstructs) {
  EXPECT_EQ(PortableForms("    if( not __REQ__.has_key(\"__MC__\")):\n"
                          "    if(__RSP__.has_key(\"__AMC__\")):\n"
                          "    except Exception,PyExcp:\n"),
            "    if( \"__MC__\" not in __REQ__):\n"
            "    if(\"__AMC__\" in __RSP__):\n"
            "    except Exception as PyExcp:\n");
}

// A script for Python 3 runs under 2.7 too, so the keywords of both
// languages are refused as names; a script for 2.7 alone may use True.
TEST(ScriptFlavour, Python3KeywordsAreNamesOnlyInScriptsForPython2) {
  TempDir temp;
  const std::string source =
      CasesRoot() + "/package-names-python3-keyword/source.xml";
  const struct {
    const char* option;
    const char* verdict;
  } cases[] = {{"-p2", "ZEMC:OK!\n"}, {"-p3", "ZEMC:FAILED!\n"}};
  for (const auto& c : cases) {
    const std::string out =
        RunZemc({"-m3", c.option, "-s", source, "-d", temp.File("pkg.py")});
    ASSERT_GE(out.size(), std::string(c.verdict).size());
    EXPECT_EQ(out.substr(out.size() - std::string(c.verdict).size()), c.verdict)
        << c.option << "\n"
        << out;
  }
}

class ScriptFlavourTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptFlavourTest, Python2ChangesNothing) {
  CheckCase(CasesRoot() + "/" + GetParam(), CaseVariant{{"-p2"}, nullptr});
}

TEST_P(ScriptFlavourTest, Python3WritesThePortableForms) {
  CheckCase(CasesRoot() + "/" + GetParam(),
            CaseVariant{{"-p3"}, PortableForms});
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFlavourTest,
                         ::testing::ValuesIn(ListCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return CaseTestName(info.param);
                         });

}  // namespace
}  // namespace zemc_test
