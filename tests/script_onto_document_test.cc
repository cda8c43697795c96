// zemc must never write its script over the document it reads: by the
// same name, another spelling, a symbolic link or a hard link. The
// refusal comes before the document is read and leaves it untouched.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

struct OntoCase {
  const char* label;
  const char* destination;  // relative to the directory of the document
};

const OntoCase kOntoCases[] = {
    {"same name", "doc.xml"},
    {"another spelling", "./sub/../doc.xml"},
    {"symbolic link", "link.py"},
    {"hard link", "hard.py"},
};

TEST(ScriptOntoDocumentTest, IsRefusedInEitherModeAndTheDocumentKept) {
  const std::string document =
      ReadFileBytes(std::string(ZEMC_SOURCE_DIR) + "/examples/bankpkg.xml");
  for (const OntoCase& c : kOntoCases) {
    for (const std::string mode : {"-m2", "-m3"}) {
      SCOPED_TRACE(std::string(c.label) + " " + mode);
      TempDir dir;
      const std::string source = dir.File("doc.xml");
      WriteFileBytes(source, document);
      ASSERT_EQ(0, mkdir(dir.File("sub").c_str(), 0777));
      ASSERT_EQ(0, symlink("doc.xml", dir.File("link.py").c_str()));
      ASSERT_EQ(0, link(source.c_str(), dir.File("hard.py").c_str()));
      const std::string script = dir.File(c.destination);
      EXPECT_EQ("ZEMC:SRC = " + source + "\nZEMC:DES = " + script +
                    "\nERROR: CODE=192 DESP=Python Script " + script +
                    " is the Source document " + source +
                    " itself\nZEMC:FAILED!\n",
                RunZemc({mode, "-s" + source, "-d" + script}));
      EXPECT_EQ(document, ReadFileBytes(source));
    }
  }
}

// Another file, even through a link, is still written as zemc always did.
TEST(ScriptOntoDocumentTest, ALinkToAnotherFileIsWrittenThrough) {
  TempDir dir;
  const std::string source =
      std::string(ZEMC_SOURCE_DIR) + "/examples/bankpkg.xml";
  WriteFileBytes(dir.File("target.py"), "old");
  ASSERT_EQ(0, symlink("target.py", dir.File("link.py").c_str()));
  const std::string out =
      RunZemc({"-m3", "-s" + source, "-d" + dir.File("link.py")});
  EXPECT_NE(std::string::npos, out.find("ZEMC:OK!\n")) << out;
  EXPECT_NE("old", ReadFileBytes(dir.File("target.py")));
}

}  // namespace
}  // namespace zemc_test
