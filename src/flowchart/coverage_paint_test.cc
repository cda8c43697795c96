/*
 * Tests the painting of coverage on a small document built in memory, with the JSON given as text
 * so that hardly any files are needed. The helpers build the document and a matching coverage
 * entry, and each test changes one of them and checks the hits, marks or the exact error. The
 * errors carry line and column, so a change to the spacing or line breaks of the JSON strings
 * moves the places the tests expect.
 */
#include "flowchart/coverage_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemc {
namespace {

// A project LOOP with one trade T1 of one step: two boxes and a jump.
FlowDocument Loop() {
  // The kind is left at its default, which must be kProject for the "project" entries below to
  // match.
  FlowDocument document;
  document.name = "LOOP";
  Diagram diagram;
  diagram.id = "t1";
  diagram.name = "T1";
  diagram.clusters.resize(1);
  diagram.clusters[0].id = "t1_s1";
  diagram.boxes.resize(3);
  diagram.boxes[0].id = "t1_s1_n1";
  diagram.boxes[1].id = "t1_s1_n2";
  // Named by none of the coverage texts, so it shows what happens to a box without a count.
  diagram.boxes[2].id = "t1_start";
  diagram.edges.resize(1);
  diagram.edges[0].id = "t1_s1_n1__jump__t1_s1_n2";
  document.diagrams.push_back(diagram);
  return document;
}

std::string Coverage(const std::string& trade) {
  return "{\"format\": \"zemtest-coverage\", \"version\": 1, \"documents\": [\n"
         "{\"document\": \"loop.xml\", \"kind\": \"project\", \"name\": "
         "\"LOOP\", \"trades\": [" +
         trade + "], \"components\": []}]}";
}

const char kTrade[] =
    "{\"id\": \"t1\", \"name\": \"T1\", \"hits\": 2,\n"
    " \"summary\": {\"steps\": [1, 1], \"nodes\": [1, 2], \"jumps\": [0, 1]},\n"
    " \"steps\": [{\"id\": \"t1_s1\", \"hits\": 2, \"jumps\": [], \"nodes\": [\n"
    "  {\"id\": \"t1_s1_n1\", \"hits\": 2, \"jumps\": [\n"
    "   {\"id\": \"t1_s1_n1__jump__t1_s1_n2\", \"hits\": 0}]},\n"
    "  {\"id\": \"t1_s1_n2\", \"hits\": 0, \"jumps\": []}]}]}";

TEST(CoverageTest, PaintsCountsAndSummary) {
  FlowDocument document = Loop();
  std::string error;
  ASSERT_TRUE(PaintCoverageText(Coverage(kTrade), "c.json", "dir/loop.xml",
                                &document, &error))
      << error;
  const Diagram& diagram = document.diagrams[0];
  EXPECT_EQ(2, diagram.clusters[0].hits);
  EXPECT_EQ(2, diagram.boxes[0].hits);
  EXPECT_EQ(0, diagram.boxes[1].hits);
  // A box the file does not mention keeps kNotCounted, which is distinct from the 0 of a box that
  // was counted but not reached.
  EXPECT_EQ(kNotCounted, diagram.boxes[2].hits);
  EXPECT_EQ(0, diagram.edges[0].hits);
  EXPECT_EQ(
      "Coverage: steps 1/1 (100.0%), nodes 1/2 (50.0%), jumps 0/1 (0.0%)",
      CoverageHeading(diagram.coverage));
  // The step totals are left at zero, and the heading then drops that part.
  DiagramCoverage component;
  component.nodes = {3, 4};
  component.jumps = {2, 3};
  EXPECT_EQ("Coverage: nodes 3/4 (75.0%), jumps 2/3 (66.7%)",
            CoverageHeading(component));
}

// The counts painted are the document's own: of two documents of one Name
// the one of its file name, and of two trades each its own.
TEST(CoverageTest, PaintsTheDocumentAndTradeEachCountIsFor) {
  // The step's hits are the value that tells the entries apart. Its summary of [0, 0] for nodes
  // and jumps is valid, since reached may equal all.
  const auto trade = [](const char* id, const char* name, int hits) {
    return std::string("{\"id\": \"") + id + "\", \"name\": \"" + name +
           "\", \"hits\": " + std::to_string(hits) +
           ", \"summary\": {\"steps\": [1, 1], \"nodes\": [0, 0], "
           "\"jumps\": [0, 0]}, \"steps\": [{\"id\": \"" + id + "_s1\", \"hits\": " +
           std::to_string(hits) + ", \"jumps\": [], \"nodes\": []}]}";
  };
  const auto entry = [](const char* file, const std::string& trades) {
    return std::string("{\"document\": \"") + file +
           "\", \"kind\": \"project\", \"name\": \"LOOP\", \"trades\": [" +
           trades + "], \"components\": []}";
  };
  // The first entry is taken for want of another, the second replaces it by its file name
  // loop.xml, and the third has a different file name and cannot. T1 must therefore end with 2 and
  // not 7 or 9.
  const std::string text =
      "{\"format\": \"zemtest-coverage\", \"version\": 1, \"documents\": [" +
      entry("other/elsewhere.xml", trade("t1", "T1", 7)) + ", " +
      entry("cases/loop.xml",
            trade("t1", "T1", 2) + ", " + trade("t2", "T2", 5)) +
      ", " + entry("more/another.xml", trade("t1", "T1", 9)) + "]}";
  FlowDocument document = Loop();
  // A copy in which only the diagram's id and name and the step's id are changed. That is enough,
  // as the entries for T2 count no nodes or jumps.
  Diagram second = document.diagrams[0];
  second.id = "t2";
  second.name = "T2";
  second.clusters[0].id = "t2_s1";
  document.diagrams.push_back(second);
  std::string error;
  ASSERT_TRUE(PaintCoverageText(text, "c.json", "dir/loop.xml", &document,
                                &error))
      << error;
  EXPECT_EQ(2, document.diagrams[0].clusters[0].hits);
  EXPECT_EQ(5, document.diagrams[1].clusters[0].hits);
}

TEST(CoverageTest, NamesTheFileAndPlaceOfWhatCannotBeUsed) {
  std::string otherVersion = kTrade;
  // The text searched for includes the comma after the hits, so it finds the node t1_s1_n2 and not
  // the jump, whose id ends the same way but is followed by a closing brace. The eight characters
  // replaced are the id itself.
  otherVersion.replace(otherVersion.find("t1_s1_n2\", \"hits\": 0, "), 8,
                       "t1_s1_n7");
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"{\"format\": ",
       "c.json:1:12: not JSON: syntax error while parsing value - unexpected "
       "end of input; expected '[', '{', or a literal"},
      {"[]", "c.json:1:1: not a zemtest coverage file"},
      {"{\"format\": \"zemtest-coverage\", \"version\": 2}",
       "c.json:1:43: a coverage file of another version; this zemflow reads "
       "version 1"},
      {"{\"format\": \"zemtest-coverage\", \"version\": 1, \"documents\": "
       "[{\"document\": \"zbank.xml\", \"kind\": \"project\", \"name\": "
       "\"ZBANK\"}]}",
       "c.json:1:59: counts no Project LOOP (dir/loop.xml), only zbank.xml"},
      {Coverage("{\"id\": \"t1\", \"name\": \"W200\"}"),
       "c.json:2:72: W200 (t1) is not in dir/loop.xml: counted on another "
       "version of it"},
      {Coverage("{\"id\": \"t1\", \"name\": \"T1\", \"summary\": {}}"),
       "c.json:2:110: \"steps\" of the summary is no [reached, all]"},
      {Coverage(otherVersion),
       "c.json:7:10: no t1_s1_n7 in dir/loop.xml: counted on another version "
       "of it"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, because a refused file can leave counts behind: the one with
    // t1_s1_n7 paints the step and its first node before it fails.
    FlowDocument document = Loop();
    std::string error;
    EXPECT_FALSE(PaintCoverageText(c.text, "c.json", "dir/loop.xml",
                                   &document, &error))
        << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
}

// Counts of two versions of loop.xml: the one whose hash is the
// document's is painted; of none, the file is refused at its hash unless
// any version is taken.
TEST(CoverageTest, PaintsOnlyTheVersionItsHashNames) {
  std::string painted = kTrade;
  const std::string step = "\"t1_s1\", \"hits\": 2";
  // Only the step's hits differ between the two versions, 2 in the first and 5 in the second, so
  // the count painted tells which entry was chosen.
  painted.replace(painted.find(step), step.size(), "\"t1_s1\", \"hits\": 5");
  const std::string text =
      "{\"format\": \"zemtest-coverage\", \"version\": 1, \"documents\": [\n"
      "{\"document\": \"loop.xml\", \"sha256\": \"aa\", \"kind\": \"project\", "
      "\"name\": \"LOOP\", \"trades\": [" + std::string(kTrade) +
      "], \"components\": []},\n"
      "{\"document\": \"../x/loop.xml\", \"sha256\": \"bb\", \"kind\": "
      "\"project\", \"name\": \"LOOP\", \"trades\": [" + painted +
      "], \"components\": []}]}";
  const struct {
    std::string hash;
    bool painted;
    int64_t hits;
    const char* error;
  } cases[] = {
      {"bb", true, 5, ""},
      {"aa", true, 2, ""},
      {"", true, 5, ""},  // any version: the last of the file name
      {"cc", false, 0,
       "c.json:8:41: counted on another version of dir/loop.xml (sha256 bb, "
       "the document's cc); --allow-versions paints it all the same"},
  };
  for (const auto& c : cases) {
    FlowDocument document = Loop();
    std::string error;
    EXPECT_EQ(c.painted, PaintCoverageText(text, "c.json", "dir/loop.xml",
                                           &document, &error, c.hash))
        << c.hash;
    EXPECT_EQ(c.error, error) << c.hash;
    // A refused file has no count to check, so the 0 in its row is not used.
    if (c.painted) {
      EXPECT_EQ(c.hits, document.diagrams[0].clusters[0].hits);
    }
  }
}

// The lines of an inline function are marked on the code of each node
// that calls it; a line number out of place is refused.
TEST(CoverageTest, MarksTheLinesOfInlineFunctions) {
  const std::string coverage =
      "{\"format\": \"zemtest-coverage\", \"version\": 1, \"documents\": [\n"
      "{\"document\": \"loop.xml\", \"kind\": \"project\", \"name\": \"LOOP\", "
      "\"trades\": [" + std::string(kTrade) + "], \"components\": [],\n"
      "\"functions\": [{\"name\": \"Again\", \"ran\": [1, 3], \"never\": [";
  using Run = BoxDetails::LineRun;
  const struct {
    std::string never;
    std::vector<Run> runs;
    const char* error;
  } cases[] = {
      {"4", {Run::kRan, Run::kNotCounted, Run::kRan, Run::kNeverRan}, ""},
      {"0", {}, "c.json:8:58: a line number is a whole number, 1 or more"},
  };
  for (const auto& c : cases) {
    FlowDocument document = Loop();
    BoxDetails box;
    box.function = "Again";
    box.defined = true;
    // Four lines, so that the last number used, 4, marks the final one; a shorter code would have
    // it ignored.
    box.code = {"def INLINE_Again(r, s):", "    # again", "    if r:", "        return 0"};
    document.details = {{box}};
    std::string error;
    // An empty error text in the row means that the painting must succeed.
    EXPECT_EQ(c.error[0] == 0,
              PaintCoverageText(coverage + c.never + "]}]}]}", "c.json",
                                "dir/loop.xml", &document, &error))
        << error;
    EXPECT_EQ(c.error, error);
    if (c.error[0] == 0) {
      EXPECT_EQ(c.runs, document.details[0][0].lineRuns);
    }
  }
}

TEST(CoverageTest, AFileThatCannotBeReadIsNamed) {
  FlowDocument document = Loop();
  std::string error;
  // loop.xml need not exist, since the coverage file is read first and its failure ends the call.
  EXPECT_FALSE(PaintCoverage("/nonexistent/c.json", "loop.xml", &document,
                             &error));
  EXPECT_EQ("cannot read the coverage file /nonexistent/c.json: No such file "
            "or directory",
            error);
}

}  // namespace
}  // namespace zemc
