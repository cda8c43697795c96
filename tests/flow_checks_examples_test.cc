// The bundled examples are the documents a new user copies first: the
// flow checks must find nothing in them.
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

TEST(FlowChecksExamplesTest, ExamplesCompileCleanUnderWError) {
  TempDir dir;
  const std::string examples = std::string(ZEMC_SOURCE_DIR) + "/examples/";
  const std::vector<std::vector<std::string>> runs = {
      {"-m3", "-s" + examples + "bankpkg.xml", "-d" + dir.File("bankpkg.py")},
      {"-m2", "-s" + examples + "zbank.xml", "-d" + dir.File("zbank.py")},
      {"-m2", "-s" + examples + "zbank.xml", "-d" + dir.File("v.py"), "-vt"},
  };
  for (std::vector<std::string> args : runs) {
    args.push_back("-werror");
    const std::string out = RunZemc(args);
    EXPECT_EQ(std::string::npos, out.find(": warning: ")) << out;
    EXPECT_NE(std::string::npos, out.find("ZEMC:OK!\n")) << out;
  }
}

}  // namespace
}  // namespace zemc_test
