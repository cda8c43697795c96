/*
 * Feeds whole logs to the report functions and compares the complete text that comes back, so
 * spacing, indentation and line ends are pinned as well as the verdict. No compiler is run: the
 * logs are literals.
 */
#include "workspace/compile_report.h"

#include <gtest/gtest.h>

#include <string>

namespace zemc {
namespace {

TEST(CompileReportTest, VerdictAndIndentedLines) {
  BuildTarget target;
  target.document = "a b.xml";
  target.script = "out/a b.py";
  const std::string warning = "a b.xml:3:5: warning: unreached [W0104]";
  // The same warning is printed alone after a success and among all the lines after a failure.
  // ZEMC:OK! followed by "more" gives no verdict, and an empty log still prints one indented empty
  // line.
  struct {
    std::string log;
    bool compiled;
    std::string text;
  } cases[] = {
      {"ZEMC:SRC = a b.xml\nZEMC:OK!\n", true,
       "a b.xml -> out/a b.py: ZEMC:OK!\n"},
      {"ZEMC:SRC = a b.xml\n" + warning + "\nZEMC:OK!\n\n\n", true,
       "a b.xml -> out/a b.py: ZEMC:OK!\n    " + warning + "\n"},
      {"ZEMC:SRC = a b.xml\n" + warning + "\nZEMC:FAILED!\n", false,
       "a b.xml -> out/a b.py: ZEMC:FAILED!\n    ZEMC:SRC = a b.xml\n    " +
           warning + "\n    ZEMC:FAILED!\n"},
      {"ZEMC:SRC = a b.xml\nZEMC:OK!\nmore\n", false,
       "a b.xml -> out/a b.py: no verdict from zemc\n    ZEMC:SRC = a b.xml\n"
       "    ZEMC:OK!\n    more\n"},
      {"", false, "a b.xml -> out/a b.py: no verdict from zemc\n    \n"},
      // What zemc quotes of the document reaches no terminal raw.
      {"ERROR: CODE=898 DESP=Name(\x1B[2J\rQ1) bad\nZEMC:FAILED!\n", false,
       "a b.xml -> out/a b.py: ZEMC:FAILED!\n"
       "    ERROR: CODE=898 DESP=Name(\\x1B[2J\\x0DQ1) bad\n    "
       "ZEMC:FAILED!\n"},
  };
  for (const auto& c : cases) {
    const CompileReport report = ReportCompile(target, c.log);
    EXPECT_EQ(c.compiled, report.compiled) << c.log;
    EXPECT_EQ(c.text, report.text) << c.log;
  }
}

TEST(CompileReportTest, CodedReasonOfTheFirstLineWithTheCode) {
  // CODE=19 comes before CODE=191 to show that a number is matched whole, and the second CODE=191
  // shows that the first reason wins.
  const std::string log =
      "ZEMC:SRC = x\nERROR: CODE=19 DESP=no\nERROR: CODE=191 DESP=-w takes it\n"
      "ERROR: CODE=191 DESP=again\nZEMC:FAILED!\n";
  EXPECT_EQ("-w takes it", CodedReason(log, 191));
  EXPECT_EQ("", CodedReason(log, 192));
  EXPECT_EQ("", CodedReason("", 191));
}

}  // namespace
}  // namespace zemc
