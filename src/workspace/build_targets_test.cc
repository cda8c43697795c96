/*
 * Checks the naming of scripts and the refusals of PlanTargets on paths alone; no document is
 * created. Relative paths resolve against the working directory, which must hold no directory
 * named out or nowhere.
 */
#include "workspace/build_targets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace zemc {
namespace {

TEST(BuildTargetsTest, ScriptOfEachDocument) {
  struct {
    const char* document;
    const char* outdir;
    const char* script;
  } cases[] = {
      {"zbank.xml", "", "zbank.py"},
      {"sub/bank.v2.xml", "", "sub/bank.v2.py"},
      {"/abs/doc", "", "/abs/doc.py"},
      {".xml", "", ".xml.py"},
      {"sub/zbank.xml", "out", "out/zbank.py"},
      {"with space/a b.xml", "o u t", "o u t/a b.py"},
      {"zbank.xml", "/", "//zbank.py"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.script, ScriptPathFor(c.document, c.outdir)) << c.document;
  }
}

TEST(BuildTargetsTest, TwoSpellingsOfOneScriptClash) {
  char here[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(here, sizeof here));
  std::vector<BuildTarget> targets;
  EXPECT_EQ(
      std::string("more than one document would write ") + here + "/zbank.py",
      PlanTargets({"zbank.xml", "./zbank.xml"}, "", &targets));
  // out does not exist, so both scripts keep the path as given and still compare equal.
  EXPECT_EQ("more than one document would write out/zbank.py",
            PlanTargets({"a/zbank.xml", "b/zbank.xml"}, "out", &targets));
  // The outdir "." gives the script ./zbank.py, which resolves to the same file as the document.
  EXPECT_EQ("zbank.py: the script would overwrite the document",
            PlanTargets({"zbank.py"}, ".", &targets));
  // 296 + 4 makes 300 bytes, one over the limit, while the script with its shorter .py has 299 and
  // would pass.
  const std::string deep = std::string(296, 'x') + ".xml";
  EXPECT_EQ(deep + ": path longer than 299 bytes",
            PlanTargets({deep}, "", &targets));
}

TEST(BuildTargetsTest, ScriptsOfOneDirectoryShareItsState) {
  std::vector<BuildTarget> targets;
  ASSERT_EQ("",
            PlanTargets({"a.xml", "./b.xml", "nowhere/c.xml"}, "", &targets));
  ASSERT_EQ(3u, targets.size());
  // a.xml has no directory part and ./b.xml has ".", and both resolve alike.
  EXPECT_EQ(targets[0].scriptDirectory, targets[1].scriptDirectory);
  EXPECT_EQ("b.py", targets[1].scriptName);
  EXPECT_EQ("./b.py", targets[1].script);
  // A directory that does not exist (yet) is kept as given.
  EXPECT_EQ("nowhere", targets[2].scriptDirectory);
  EXPECT_EQ("nowhere/c.xml", targets[2].resolvedDocument);
}

}  // namespace
}  // namespace zemc
