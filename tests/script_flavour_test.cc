// The option -p on every case of tests/cases: -p2 changes nothing, and -p3
// changes nothing but the constructs Python 3 refuses, which take their
// portable forms (`except E as X:` and `key in dict`), the future import
// after the docstring of the head, and the recording of what a component
// answered, which decodes bytes.
#include <regex>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

const char kFutureImport[] =
    "from __future__ import division, print_function, absolute_import\n";

// The future import goes right after the docstring of the script's head.
std::string WithFutureImport(std::string script) {
  const std::string head = "# -*- coding: gbk -*-\n'''\n";
  if (script.compare(0, head.size(), head) != 0) return script;
  const size_t end = script.find("\n'''\n", head.size());
  if (end == std::string::npos) return script;
  return script.insert(end + 5, kFutureImport);
}

// The expected script of a case as -p3 writes it. The cases' own code
// (inline functions, arguments, debug code) uses none of these forms.
std::string PortableForms(const std::string& script) {
  static const std::regex kNotHasKey(R"(not (\w+)\.has_key\(("\w+")\))");
  static const std::regex kHasKey(R"((\w+)\.has_key\(("\w+")\))");
  static const std::regex kRecorded(R"(__(ECD|MSG)__ = str\((argMsg\w+)\);)");
  std::string text = std::regex_replace(script, kNotHasKey, "$2 not in $1");
  text = std::regex_replace(text, kHasKey, "$2 in $1");
  text = std::regex_replace(text, kRecorded,
                            "__$1__ = $2.decode(\"gbk\",\"replace\") if "
                            "type($2) is bytes and bytes is not str else "
                            "str($2);");
  text = ReplaceAll(std::move(text), "(\"D\",str(_Result_[1]),str(_Result_[2]))",
                    "(\"D\",_Result_[1],_Result_[2])");
  text = ReplaceAll(std::move(text), "except Exception,PyExcp:",
                    "except Exception as PyExcp:");
  return WithFutureImport(std::move(text));
}

TEST(PortableForms, RewritesEveryForm) {
  EXPECT_EQ(PortableForms("# -*- coding: gbk -*-\n'''\nhead\n'''\n\n'''\n"
                          "imports\n'''\n"
                          "    if( not __REQ__.has_key(\"__MC__\")):\n"
                          "    if(__RSP__.has_key(\"__AMC__\")):\n"
                          "    except Exception,PyExcp:\n"
                          "    __ECD__ = str(argMsgCode);\n"
                          "    __MSG__ = str(argMsgText);\n"
                          "    F(\"D\",str(_Result_[1]),str(_Result_[2]));\n"),
            std::string("# -*- coding: gbk -*-\n'''\nhead\n'''\n") +
                kFutureImport +
                "\n'''\nimports\n'''\n"
                "    if( \"__MC__\" not in __REQ__):\n"
                "    if(\"__AMC__\" in __RSP__):\n"
                "    except Exception as PyExcp:\n"
                "    __ECD__ = argMsgCode.decode(\"gbk\",\"replace\") if "
                "type(argMsgCode) is bytes and bytes is not str else "
                "str(argMsgCode);\n"
                "    __MSG__ = argMsgText.decode(\"gbk\",\"replace\") if "
                "type(argMsgText) is bytes and bytes is not str else "
                "str(argMsgText);\n"
                "    F(\"D\",_Result_[1],_Result_[2]);\n");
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

// With -p3 the flow checks also read the cases' own Python: none of it
// holds a construct Python 3 takes otherwise than 2.7, except in the cases
// made to show them (py3-migration-*), in or out of virtual mode.
TEST_P(ScriptFlavourTest, MigrationWarningsOnlyWhereDeserved) {
  const std::string dir = CasesRoot() + "/" + GetParam();
  const std::string args = ReadFileBytes(dir + "/args");
  const size_t mode = args.find("-m");
  if (mode == std::string::npos || args.find("$SRC") == std::string::npos) {
    return;
  }
  TempDir temp;
  for (bool virtualMode : {false, true}) {
    std::vector<std::string> run = {args.substr(mode, 3), "-p3", "-wall",
                                    "-s" + dir + "/source.xml",
                                    "-d" + temp.File("s.py")};
    if (virtualMode) run.push_back("-vt");
    const std::string out = RunZemc(run);
    EXPECT_EQ(GetParam().rfind("py3-migration-", 0) == 0,
              out.find(" [W2") != std::string::npos)
        << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFlavourTest,
                         ::testing::ValuesIn(ListCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return CaseTestName(info.param);
                         });

}  // namespace
}  // namespace zemc_test
