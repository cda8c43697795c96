// Every directory of tests/cases is one compile, checked against the
// expected standard output and script written by hand.
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

class CaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseTest, MatchesExpectedFiles) {
  CheckCase(CasesRoot() + "/" + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseTest, ::testing::ValuesIn(ListCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return CaseTestName(info.param);
                         });

}  // namespace
}  // namespace zemc_test
