/*
 * Runs ParseBuildOptions over tables of command lines. Accepted lines are compared field by field
 * with the expected options, refused ones by their exact problem text. A last test covers the
 * warnings flag, which the tables leave out.
 */
#include "workspace/build_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemc {
namespace {

// Parsing starts at index 1, so a program name has to fill index 0. The words are taken by value
// because they are changed here.
std::string Parse(std::vector<const char*> words, BuildOptions* options) {
  words.insert(words.begin(), "zembuild");
  return ParseBuildOptions(static_cast<int>(words.size()), words.data(),
                           options);
}

// Covers grouping (-Bj2), attached and separate arguments, the trailing slash of an output
// directory, the root directory kept as "/", and a job count beyond the cap coming back as 65536.
TEST(BuildOptionsTest, GroupedAttachedAndSeparateArguments) {
  struct {
    std::vector<const char*> words;
    std::vector<std::string> zemcWords;
    unsigned jobs;
    bool rebuild;
    std::string outdir;
    std::vector<std::string> documents;
  } cases[] = {
      {{"a.xml"}, {}, 0, false, "", {"a.xml"}},
      {{"-Bj2", "-oout/", "a.xml"}, {}, 2, true, "out", {"a.xml"}},
      {{"-o", "/", "a.xml"}, {}, 0, false, "/", {"a.xml"}},
      {{"-v", "t", "-p3", "a.xml"}, {"-vt", "-p3"}, 0, false, "", {"a.xml"}},
      // zemc would take a dashed next word for an option of its own.
      {{"-w", "-x", "-werror", "a.xml"},
       {"-w-x", "-w", "error"},
       0,
       false,
       "",
       {"a.xml"}},
      {{"-j", "99999999999", "a.xml"}, {}, 1u << 16, false, "", {"a.xml"}},
      // The first word that is not an option ends them.
      {{"a.xml", "-B"}, {}, 0, false, "", {"a.xml", "-B"}},
      {{"--", "-B"}, {}, 0, false, "", {"-B"}},
      {{"-", "a.xml"}, {}, 0, false, "", {"-", "a.xml"}},
  };
  for (const auto& c : cases) {
    BuildOptions options;
    // Stops the test at a refused line, since the fields compared below would be only partly
    // filled.
    ASSERT_EQ("", Parse(c.words, &options)) << c.words[0];
    EXPECT_EQ(c.zemcWords, options.zemcWords) << c.words[0];
    EXPECT_EQ(c.jobs, options.jobs) << c.words[0];
    EXPECT_EQ(c.rebuild, options.rebuild) << c.words[0];
    EXPECT_EQ(c.outdir, options.outdir) << c.words[0];
    EXPECT_EQ(c.documents, options.documents) << c.words[0];
  }
}

// In -Bw, B is applied first and w then finds neither a rest of the word nor a next word. An empty
// -j or -o argument does count as given, so it is refused for its value instead.
TEST(BuildOptionsTest, RefusedLinesSayWhy) {
  struct {
    std::vector<const char*> words;
    const char* problem;
  } cases[] = {
      {{}, "no documents"},
      {{"-B"}, "no documents"},
      {{"-vx", "a.xml"}, "virtual mode is written -vt"},
      {{"-p2", "a.xml"}, "-p takes 3 (-p3)"},
      {{"-j0", "a.xml"}, "-j takes a number of 1 or more, not '0'"},
      {{"-j", "", "a.xml"}, "-j takes a number of 1 or more, not ''"},
      {{"-j", "1x", "a.xml"}, "-j takes a number of 1 or more, not '1x'"},
      {{"-o", "", "a.xml"}, "-o takes a directory"},
      {{"-q", "a.xml"}, "unknown option -q"},
      {{"-:", "a.xml"}, "unknown option -:"},
      {{"-Bw"}, "-w needs an argument"},
  };
  for (const auto& c : cases) {
    BuildOptions options;
    // No word is printed on failure: the first case has none, so c.words[0] would be out of range.
    EXPECT_EQ(c.problem, Parse(c.words, &options));
  }
}

// An empty argument still sets the flag and stays in zemcWords as a word of its own.
TEST(BuildOptionsTest, WarningsAreNotedWhateverTheirWords) {
  BuildOptions options;
  ASSERT_EQ("", Parse({"-w", "", "a.xml"}, &options));
  EXPECT_TRUE(options.warningsGiven);
  EXPECT_EQ((std::vector<std::string>{"-w", ""}), options.zemcWords);
}

}  // namespace
}  // namespace zemc
