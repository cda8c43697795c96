/*
 * Checks which texts the element index accepts, which entries it stores for them, and that lookups
 * through it return what plain scanning returns. The first tests call Build and After directly.
 * The later ones go through FindRootElement, which puts the index into the record it fills, so
 * that child and sibling lookups starting there can use it too. Index and records only point into
 * the text, so the string has to stay alive and unmoved while they are read.
 */
#include "xml/element_index.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz/index_model.h"
#include "gtest/gtest.h"
#include "xml/navigation.h"
#include "xml/value_readers.h"

namespace zemc {
namespace {

// Only the verdict outlives the call, so a temporary string may be passed. Its size goes along, so
// a byte 0 reaches Build instead of ending the text.
bool Indexes(const std::string& text) {
  ElementIndex index;
  return index.Build(text.data(), static_cast<uint32_t>(text.size()));
}

TEST(ElementIndexTest, EntriesGiveEachElementItsTagsAndSubtree) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!-- a > b -->\n<R><A/><B>t<C></C></B></R>";
  ElementIndex index;
  ASSERT_TRUE(index.Build(text.data(), static_cast<uint32_t>(text.size())));
  // R, A, B and C in the order of their start tags; a '<' before '?' or '!' is stepped over and
  // adds no entry.
  ASSERT_EQ(index.size(), 4u);
  const uint32_t r = static_cast<uint32_t>(text.find("<R>"));
  EXPECT_EQ(index[0].open, r);
  EXPECT_EQ(index[0].close, text.find("</R>"));
  // Every other entry opens before </R>, so the result is the size, one past the last entry.
  EXPECT_EQ(index.After(0), 4u);
  EXPECT_EQ(index[1].open, index[1].close) << "self-closing";
  EXPECT_EQ(index.After(1), 2u);
  EXPECT_EQ(index[2].close, text.find("</B>"));
  EXPECT_EQ(index.After(2), 4u);
  EXPECT_EQ(index[3].open, text.find("<C>"));
}

TEST(ElementIndexTest, AfterSkipsEveryDescendant) {
  // The counts make the doubling search stop at different distances. With 3 children A's
  // descendants are entries 2 to 7: the probes hit 2, 4 and 7, the next one, 12, lies past the 9
  // entries, and halving between 8 and 9 gives 8, which is D.
  for (int children : {0, 1, 2, 3, 7, 8, 100}) {
    std::string text = "<R><A>";
    for (int i = 0; i < children; ++i) text += "<B><C/></B>";
    text += "</A><D/></R>";
    ElementIndex index;
    ASSERT_TRUE(index.Build(text.data(), static_cast<uint32_t>(text.size())));
    // R and A are entries 0 and 1, and each child adds two, B and C.
    const uint32_t d = 2 + 2 * children;
    EXPECT_EQ(index[d].open, text.find("<D/>")) << children;
    EXPECT_EQ(index.After(1), d) << children;
    EXPECT_EQ(index.After(0), d + 1) << children;
    EXPECT_EQ(index.After(d), d + 1) << children;
  }
}

// Whatever the scanner reads otherwise than the structure does stays with
// the scanner.
TEST(ElementIndexTest, LeavesAnyOtherTextToTheScanner) {
  EXPECT_TRUE(Indexes("<A><B>1</B></A>"));
  for (const char* text : {
           "<A x=\"1\"></A>",  // attributes
           "<A ></A>",         // a blank in a tag
           "<A></A >",         // ... or in an end tag
           "<A>a<5</A>",       // '<' before a digit
           "<A>a < b</A>",     // a '<' that opens nothing
           "<A></B>",          // tags that do not nest
           "<A><B></A></B>",
           "<A>",               // never closed
           "</A>",              // closes nothing
           "<A><AB></AB></A>",  // an end tag search for A stops at </AB>
           "<A><B><A></A></B></A>",
           "",
       }) {
    EXPECT_FALSE(Indexes(text)) << text;
  }
  // The explicit length matters: without it the string would end at "<A>" and be refused as never
  // closed, not for its byte 0.
  EXPECT_FALSE(Indexes(std::string("<A>\0</A>", 8))) << "a byte 0";
  EXPECT_TRUE(Indexes("<AB><A></A></AB>")) << "only a name's own prefix "
                                              "inside it misleads";
}

TEST(ElementIndexTest, LookupsGiveTheScannersRecords) {
  // In the last text the content of Project is the 5 bytes "<Id/>". Nothing follows the tag, while
  // an end tag of Id needs 5 bytes, so the indexed lookup must report the end tag code although
  // the entry exists.
  for (const char* text : {
           "<Project><Name>p</Name><Names>x</Names><Na/><N>1</N></Project>",
           // Comments are scanned like text: the Id inside one is found.
           "<Node><!-- <Id>9</Id> --><Id>1</Id><Id/></Node><Node><Id>2</Id>"
           "</Node>",
           "<Package><Total>2</Total><Nodes><Node><Arg>a</Arg><Arg/></Node>"
           "<Node><Arg>b</Arg></Node></Nodes><Name></Name></Package>",
           "<Project><Id/></Project>",  // too short for the end tag search
       }) {
    ASSERT_TRUE(Indexes(text)) << text;
    EXPECT_EQ(zemc_fuzz::CompareIndexedLookups(text, 1000), "") << text;
  }
}

// A document, its index, and its root element <Node> found through it.
struct IndexedNode {
  // The index is built over the member, not the parameter, because it keeps the pointer.
  // FindRootElement drops an index whose text pointer or length differs from the source's.
  explicit IndexedNode(std::string document) : text(std::move(document)) {
    EXPECT_TRUE(index.Build(text.data(), static_cast<uint32_t>(text.size())));
    SourceBuffer source = {sizeof(SourceBuffer), &text[0],
                           static_cast<uint32_t>(text.size())};
    EXPECT_EQ(FindRootElement(&source, &root, "Node", &index), 0u);
    EXPECT_NE(root.index, nullptr);
  }
  std::string text;
  ElementIndex index;
  XmlElement root = EmptyElement();
};

// The first of each name anywhere below, as one lookup per name gives it.
TEST(ElementIndexTest, ReadsTheIntegersOfSeveralNamesInOneWalk) {
  IndexedNode node(
      "<Node><Logic><Total>3</Total><RET1>5</RET1><X><RET0> 7</RET0></X>"
      "<RET1>6</RET1><RET3/><RET2>x</RET2></Logic></Node>");
  XmlElement logic = EmptyElement();
  ASSERT_EQ(FindFirstChild(&node.root, &logic, "Logic"), 0u);
  ASSERT_NE(logic.index, nullptr);
  const ChildName names[] = {"RET0", "RET1", "RET2", "RET3", "RET4",
                             "RET5", "RET6", "RET7", "Total"};
  int32_t values[9];
  ReadChildIntegers(&logic, names, 9, values);
  XmlElement plain = logic;
  // Without an index the lookup goes straight to the scanner, which gives the values to compare
  // with.
  plain.index = nullptr;
  const int32_t expected[9] = {7, 5, 0, 0, 0, 0, 0, 0, 3};
  // RET0 is found although it lies deeper, inside X; RET1 is the first of two; text that is no
  // number, an empty element and a missing one all read as 0.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(values[k], expected[k]) << names[k].text;
    EXPECT_EQ(values[k], ReadChildInteger(&plain, names[k].text))
        << names[k].text;
  }
}

// Texts and integers of names found together, a name asked for twice
// among them, read as the one-name readers read them.
TEST(ElementIndexTest, ChildValuesReadAsTheOneNameReaders) {
  IndexedNode indexed(
      "<Node><Id> 4</Id><Desp> a </Desp><X><Type>2</Type></X><Type>3</Type>"
      "<Target></Target></Node>");
  const XmlElement& node = indexed.root;
  const ChildName names[] = {"Id", "Desp", "Type", "Target", "Level", "Id"};
  const ChildValues values(&node, names, 6);
  BlockPool pool;
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(values.Integer(k), ReadChildInteger(&node, names[k].text)) << k;
    const char* together = values.Text(pool, k);
    const char* alone = ReadChildText(pool, &node, names[k].text);
    ASSERT_EQ(together == nullptr, alone == nullptr) << k;
    if (alone != nullptr) {
      EXPECT_STREQ(together, alone) << k;
    }
  }
  // The loop shows only that both readers agree; these fixed values also catch a mistake they
  // share.
  EXPECT_EQ(values.Integer(2), 2) << "the first Type in document order";
  EXPECT_STREQ(values.Text(pool, 3), "");
  // A missing element gives null, unlike Target, which is there but empty.
  EXPECT_EQ(values.Text(pool, 4), nullptr);
  EXPECT_EQ(values.Integer(5), 4);
}

TEST(ElementIndexTest, RecordsFoundBeforeTheIndexWasClearedScan) {
  std::string text = "<R><A><B>1</B></A><A><B>2</B></A></R>";
  ElementIndex index;
  ASSERT_TRUE(index.Build(text.data(), static_cast<uint32_t>(text.size())));
  SourceBuffer source = {sizeof(SourceBuffer), &text[0],
                         static_cast<uint32_t>(text.size())};
  XmlElement root = EmptyElement(), a = EmptyElement(), b = EmptyElement();
  ASSERT_EQ(FindRootElement(&source, &root, "R", &index), 0u);
  ASSERT_EQ(FindFirstChild(&root, &a, "A"), 0u);
  // The records still point to the index object, which must therefore stay alive. Its size is now
  // 0, below the entry numbers they hold, and that sends their lookups to the scanner.
  index.Clear();
  XmlElement first = EmptyElement();
  ASSERT_EQ(FindFirstChild(&root, &first, "A"), 0u);
  EXPECT_EQ(first.startTagOffset, a.startTagOffset);
  ASSERT_EQ(FindNextSibling(&a, "A"), 0u);
  ASSERT_EQ(FindFirstChild(&a, &b, "B"), 0u);
  // The value 2 shows that the record moved on to the second A.
  EXPECT_EQ(ReadChildInteger(&a, "B"), 2);
}

TEST(ElementIndexTest, ExamplesAreIndexedAndLookedUpAlike) {
  for (const char* name : {"zbank.xml", "bankpkg.xml"}) {
    std::ifstream file(std::string(ZEMC_SOURCE_DIR) + "/examples/" + name,
                       std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    // A file that could not be opened leaves the text empty, which Build refuses, so the test
    // fails here instead of comparing nothing.
    ASSERT_TRUE(Indexes(text)) << name;
    EXPECT_EQ(zemc_fuzz::CompareIndexedLookups(text, 5000), "") << name;
  }
}

}  // namespace
}  // namespace zemc
