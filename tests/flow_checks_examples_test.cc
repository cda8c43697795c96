// The bundled examples are the documents a new user copies first: the
// flow checks must find nothing in them but what is really there, and with
// -p3 their inline functions, arguments and debug code are Python both
// interpreters read alike.
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

const char* const kFlavours[] = {"-p2", "-p3"};

TEST(FlowChecksExamplesTest, ExamplesCompileCleanUnderWError) {
  TempDir dir;
  const std::string examples = std::string(ZEMC_SOURCE_DIR) + "/examples/";
  const std::vector<std::vector<std::string>> runs = {
      {"-m3", "-s" + examples + "bankpkg.xml", "-d" + dir.File("bankpkg.py")},
      {"-m2", "-s" + examples + "zbank.xml", "-d" + dir.File("zbank.py")},
  };
  for (const char* flavour : kFlavours) {
    for (std::vector<std::string> args : runs) {
      args.push_back("-werror");
      args.push_back(flavour);
      const std::string out = RunZemc(args);
      EXPECT_EQ(std::string::npos, out.find(": warning: ")) << out;
      EXPECT_NE(std::string::npos, out.find("ZEMC:OK!\n")) << out;
    }
  }
}

// In virtual mode the reserved SMS node of W200 is a debug stub: it gets a
// function that nothing calls, which is the one finding there.
TEST(FlowChecksExamplesTest, VirtualModeFindsOnlyTheUnwiredStub) {
  TempDir dir;
  const std::string source =
      std::string(ZEMC_SOURCE_DIR) + "/examples/zbank.xml";
  const std::string warning =
      source +
      ":575:21: warning: Trade(W200).Step[2].Node[30] is not reached from "
      "the entry node [W104]\n";
  for (const char* flavour : kFlavours) {
    SCOPED_TRACE(flavour);
    const std::string out = RunZemc({"-m2", "-s" + source,
                                     "-d" + dir.File("v.py"), "-vt", "-wall",
                                     flavour});
    const size_t at = out.find(": warning: ");
    ASSERT_NE(std::string::npos, at) << out;
    EXPECT_EQ(warning, out.substr(out.rfind('\n', at) + 1, warning.size()))
        << out;
    EXPECT_EQ(out.find(": warning: "), out.rfind(": warning: ")) << out;
    EXPECT_NE(std::string::npos, out.find("ZEMC:OK!\n")) << out;
  }
}

}  // namespace
}  // namespace zemc_test
