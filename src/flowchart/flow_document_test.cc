/*
 * Tests how documents are read and how findings are placed. Most tests go through Read, which
 * calls ReadFlowDocument and catches its error stream in memory, using either the example
 * documents or small files written to a temporary directory. The last one calls PlaceFindings
 * directly on a document built by hand, so that owners, offsets and positions can be chosen
 * exactly.
 */
#include "flowchart/flow_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/harness.h"

namespace zemc_test {
namespace {

using zemc::Diagram;
using zemc::DocumentKind;
using zemc::Finding;
using zemc::FlowDocument;

// ZEMC_SOURCE_DIR has to be defined by the build as a string literal; the examples are found from
// there, whatever the working directory.
std::string Example(const char* name) {
  return std::string(ZEMC_SOURCE_DIR) + "/examples/" + name;
}

// Reads a document; `errors` receives what went to the error stream.
bool Read(const std::string& path, bool virtualMode, FlowDocument* document,
          std::string* errors) {
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream allocates the buffer itself and sets `buffer` and `size` dependably only on a
  // flush or close. Hence the order below: close, copy, then free.
  FILE* stream = open_memstream(&buffer, &size);
  zemc::FlowReading reading;
  reading.virtualMode = virtualMode;
  const bool read =
      zemc::ReadFlowDocument(path.c_str(), reading, stream, document);
  std::fclose(stream);
  // Copying by size replaces whatever an earlier call left in `errors`.
  errors->assign(buffer, size);
  std::free(buffer);
  return read;
}

size_t CountStubs(const FlowDocument& document) {
  size_t stubs = 0;
  for (const Diagram& diagram : document.diagrams) {
    for (const auto& box : diagram.boxes) stubs += box.debugStub ? 1 : 0;
  }
  return stubs;
}

TEST(FlowDocumentTest, ProjectGivesHeadSegmentsAndTradesInDocumentOrder) {
  FlowDocument document;
  std::string errors;
  ASSERT_TRUE(Read(Example("zbank.xml"), false, &document, &errors));
  EXPECT_EQ("", errors);
  EXPECT_EQ(DocumentKind::kProject, document.kind);
  EXPECT_EQ("ZBANK", document.name);
  EXPECT_EQ("储蓄业务流程示例", document.description);
  EXPECT_EQ("柜面渠道开发组", document.author);
  EXPECT_EQ("2024-03-18", document.created);
  EXPECT_EQ("2024-05-06", document.modified);
  ASSERT_EQ(2u, document.groups.size());
  EXPECT_EQ("QUERY", document.groups[0].name);
  EXPECT_EQ("查询类交易", document.groups[0].description);
  EXPECT_EQ("ACCOUNT", document.groups[1].name);
  ASSERT_EQ(2u, document.diagrams.size());
  EXPECT_EQ((std::vector<size_t>{0}), document.groups[0].diagrams);
  // Indices count through the whole document, so the second group's only diagram is 1, not 0.
  EXPECT_EQ((std::vector<size_t>{1}), document.groups[1].diagrams);
  EXPECT_EQ("Q100", document.diagrams[0].name);
  EXPECT_EQ("t1", document.diagrams[0].id);
  EXPECT_EQ("W200", document.diagrams[1].name);
  EXPECT_EQ("t2", document.diagrams[1].id);
  EXPECT_EQ(2u, document.findings.size());
  EXPECT_EQ(0u, CountStubs(document));

  // The same document is read into again: the reader resets it first, so nothing from the first
  // reading is counted here.
  ASSERT_TRUE(Read(Example("zbank.xml"), true, &document, &errors));
  EXPECT_EQ(3u, CountStubs(document));  // the nodes marked IsDebug
}

TEST(FlowDocumentTest, PackageIsChosenByItsRootElement) {
  FlowDocument document;
  std::string errors;
  // Virtual mode is meant for projects; asking for it here shows that a package still reads
  // without errors.
  ASSERT_TRUE(Read(Example("bankpkg.xml"), true, &document, &errors));
  EXPECT_EQ("", errors);
  EXPECT_EQ(DocumentKind::kPackage, document.kind);
  EXPECT_EQ("bankpkg", document.name);
  ASSERT_EQ(1u, document.groups.size());
  ASSERT_EQ(2u, document.diagrams.size());
  EXPECT_EQ("CheckAccount", document.diagrams[0].name);
  EXPECT_EQ("c1", document.diagrams[0].id);
  EXPECT_EQ("Debit", document.diagrams[1].name);
}

// The root element alone says which kind a document is: an element of the
// other kind below it, or one written in a comment or DOCTYPE before it
// (the readers find elements there too), changes nothing.
TEST(FlowDocumentTest, KindIsTheRootElementsWhateverElseTheTextHolds) {
  TempDir dir;
  struct {
    const char* name;
    const char* example;
    // The closing tags put the insertion inside the root element, the opening tags put it before
    // the root.
    const char* before;  // `insert` goes before its first occurrence
    const char* insert;
    DocumentKind kind;
  } cases[] = {
      {"package-holding-project.xml", "bankpkg.xml", "</Package>",
       "<Project><Name>P</Name></Project>", DocumentKind::kPackage},
      {"project-holding-package.xml", "zbank.xml", "</Project>",
       "<Package><Name>K</Name></Package>", DocumentKind::kProject},
      {"package-after-doctype.xml", "bankpkg.xml", "<Package>",
       "<!DOCTYPE Package [<!ENTITY p \"<Project></Project>\">]>\n",
       DocumentKind::kPackage},
      {"project-after-comment.xml", "zbank.xml", "<Project>",
       "<!-- <Package></Package> -->\n", DocumentKind::kProject},
  };
  for (const auto& c : cases) {
    std::string text = ReadFileBytes(Example(c.example));
    const size_t at = text.find(c.before);
    // Without the marker, insert() would be given npos and throw, so the test stops here with the
    // name of the case.
    ASSERT_NE(std::string::npos, at) << c.name;
    text.insert(at, c.insert);
    const std::string path = dir.File(c.name);
    WriteFileBytes(path, text);
    FlowDocument document;
    std::string errors;
    EXPECT_TRUE(Read(path, false, &document, &errors)) << c.name << errors;
    EXPECT_EQ(c.kind, document.kind) << c.name;
    // Both examples have two diagrams of their own, so this count also shows that the inserted
    // element added none.
    EXPECT_EQ(2u, document.diagrams.size()) << c.name;
  }
}

// What cannot be read prints the chain zemc prints for it, without the
// progress lines, and leaves no diagrams.
TEST(FlowDocumentTest, FailuresPrintTheirChain) {
  TempDir dir;
  struct {
    const char* name;
    std::string text;
    // Only the end of the output is compared, as the chain prints its outermost message last and
    // the lines before it may vary.
    std::string lastLine;
  } cases[] = {
      {"missing.xml", "",
       "ERROR: CODE=172 DESP=Load Source XML Project failure!\n"},
      {"bad-project.xml", "<Project><Name>P</Name></Project>",
       "ERROR: CODE=178 DESP=Build Project Object failure!\n"},
      {"bad-package.xml", "<Package><Name>K</Name><Desp/></Package>",
       "ERROR: CODE=51 DESP=Build Package Object failure!\n"},
      {"no-root.xml", "<Other/>",
       "ERROR: CODE=178 DESP=Build Project Object failure!\n"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    // An empty text means that the file is not written at all, which makes the path of the first
    // case a missing one.
    if (!c.text.empty()) WriteFileBytes(path, c.text);
    FlowDocument document;
    std::string errors;
    EXPECT_FALSE(Read(path, false, &document, &errors)) << c.name;
    // This guards the subtraction below: with shorter output the unsigned difference would wrap
    // round and substr would throw.
    ASSERT_GE(errors.size(), c.lastLine.size()) << c.name;
    EXPECT_EQ(c.lastLine, errors.substr(errors.size() - c.lastLine.size()))
        << c.name;
    // Progress lines begin with "ZEMC:", so none of them may turn up among the errors.
    EXPECT_EQ(std::string::npos, errors.find("ZEMC:")) << c.name;
    EXPECT_TRUE(document.diagrams.empty()) << c.name;
  }
}

TEST(FlowDocumentTest, FindingsGoUnderTheirOwnersWithLineAndColumn) {
  FlowDocument document;
  // The integers only lend their addresses: owners are compared as pointers, so any two distinct
  // objects will do.
  const int trade = 0;
  const int component = 0;
  document.diagrams.resize(2);
  document.diagrams[0].owner = &trade;
  document.diagrams[1].owner = &component;
  // The element at offset 10 is drawn as a box of the trade: its finding
  // is tied to it.
  zemc::Node node = {};
  node.Offset = 10;
  zemc::Step step = {};
  // No finding lies at offset 3, so the frame's counter has to stay at 0 while the box's goes up.
  step.Offset = 3;
  document.diagrams[0].boxes.resize(1);
  document.diagrams[0].boxes[0].id = "t1_s1_n2";
  document.diagrams[0].boxes[0].node = &node;
  document.diagrams[0].clusters.resize(1);
  document.diagrams[0].clusters[0].id = "t1_s1";
  document.diagrams[0].clusters[0].step = &step;
  const char text[] = "<A>\n  <B>\n<C>";
  // One is taken off so that the terminating null is not counted as text.
  const zemc::LineIndex lines(text, sizeof text - 1, false);
  // An owner that no diagram has: its finding must go to the document's own list, as one with a
  // null owner does.
  const int stranger = 0;
  const std::vector<Finding> findings = {
      {3, 6, "\xD3\xE0 <x>", &component, zemc::Msg::kNodeNotReached, 0},
      {4, 0, "whole", nullptr, zemc::Msg::kNodeNotReached, 0},
      {5, 10, "first", &trade, zemc::Msg::kNodeNotReached, 0},
      {6, 11, "stranger", &stranger, zemc::Msg::kNodeNotReached, 0},
  };
  zemc::PlaceFindings(
      findings, [&](uint32_t offset) { return lines.Locate(offset); },
      &document);
  ASSERT_EQ(2u, document.findings.size());
  ASSERT_EQ(1u, document.findings[0].size());
  EXPECT_EQ(5u, document.findings[0][0].code);
  EXPECT_EQ(3u, document.findings[0][0].line);
  EXPECT_EQ(1u, document.findings[0][0].column);
  EXPECT_EQ("t1_s1_n2", document.findings[0][0].box);
  EXPECT_EQ(1u, document.diagrams[0].boxes[0].findings);
  EXPECT_EQ(0u, document.diagrams[0].clusters[0].findings);
  ASSERT_EQ(1u, document.findings[1].size());
  // The GBK bytes D3 E0 have become the three UTF-8 bytes of the same character.
  EXPECT_EQ("\xE4\xBD\x99 <x>", document.findings[1][0].text);
  EXPECT_EQ(2u, document.findings[1][0].line);
  EXPECT_EQ(3u, document.findings[1][0].column);
  // Nothing in the second diagram is drawn for offset 6, so the finding is listed but tied to no
  // box.
  EXPECT_EQ("", document.findings[1][0].box);
  ASSERT_EQ(2u, document.documentFindings.size());
  // The document's own findings keep the order in which they were passed in.
  EXPECT_EQ("whole", document.documentFindings[0].text);
  EXPECT_EQ(1u, document.documentFindings[0].line);
  EXPECT_EQ("stranger", document.documentFindings[1].text);
}

}  // namespace
}  // namespace zemc_test
