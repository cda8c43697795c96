// Every directory of tests/cases is one compile, checked against the
// expected standard output and script written by hand.
#include <cctype>
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

class CaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseTest, MatchesExpectedFiles) {
  CheckCase(CasesRoot() + "/" + GetParam());
}

std::string CaseTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) {
    name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseTest, ::testing::ValuesIn(ListCaseNames()),
                         CaseTestName);

}  // namespace
}  // namespace zemc_test
