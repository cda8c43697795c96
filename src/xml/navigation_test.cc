/*
 * Checks the lookups by loading short documents into a string and comparing the status codes, the
 * content found and the state of the record after a failure. A test loads its text, takes the root
 * through Root and looks up children and siblings from there, so the order of these steps matters.
 * No index is passed to FindRootElement here, so the lookups run without one. Loading again
 * replaces the text under the records already found, which is why a second Load is followed by a
 * fresh record.
 */
#include "xml/navigation.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace zemc {
namespace {

// A loaded document held in a string, as the loader would leave it.
class NavigationTest : public ::testing::Test {
 protected:
  // The string is kept in the fixture because source_ and the records found hold bare pointers
  // into it. The length leaves out the string's own NUL.
  void Load(const std::string& text) {
    text_ = text;
    source_.size = sizeof(SourceBuffer);
    source_.text = &text_[0];
    source_.length = static_cast<uint32_t>(text_.size());
  }
  // EXPECT is used because the ASSERT macros cannot return from a function with a value. After a
  // failed lookup the test therefore goes on with a cleared record, and its later checks fail too.
  XmlElement Root(const char* name) {
    XmlElement root = EmptyElement();
    EXPECT_EQ(FindRootElement(&source_, &root, name), 0u);
    return root;
  }
  // The offset counts from `text`, not from the element's start tag.
  static std::string Content(const XmlElement& e) {
    return std::string(e.text + e.contentOffset, e.contentLength);
  }
  // The comparison takes in `size`, so a cleared record is told apart from the one EmptyElement
  // gives, which passes the size checks.
  static bool IsAllZero(const XmlElement& e) {
    XmlElement zero = {};
    return std::memcmp(&e, &zero, sizeof e) == 0;
  }

  std::string text_;
  SourceBuffer source_ = {};
};

TEST_F(NavigationTest, RootLookupCodes) {
  Load("<Project><Name>p</Name></Project>");
  XmlElement e = EmptyElement();
  XmlElement small = EmptyElement();
  // One byte short of the full record is already refused, so the size must be set before the
  // lookup.
  small.size = sizeof(XmlElement) - 1;
  EXPECT_EQ(FindRootElement(&source_, nullptr, "Project"), 633u);
  EXPECT_EQ(FindRootElement(&source_, &small, "Project"), 637u);
  EXPECT_EQ(FindRootElement(nullptr, &e, "Project"), 645u);
  SourceBuffer badSize = source_;
  badSize.size = sizeof(SourceBuffer) - 1;
  EXPECT_EQ(FindRootElement(&badSize, &e, "Project"), 649u);
  SourceBuffer empty = {};
  empty.size = sizeof(SourceBuffer);
  EXPECT_EQ(FindRootElement(&empty, &e, "Project"), 657u);
  EXPECT_EQ(FindRootElement(&source_, &e, "Package"), 669u);
  EXPECT_TRUE(IsAllZero(e)) << "a failed lookup leaves the record cleared";
  // The start tag is there but its end tag is not, which has a code of its own, apart from that of
  // a missing name. What was learned of the start tag is cleared from the record as well.
  Load("<Project><Name>p</Name>");
  e = EmptyElement();
  EXPECT_EQ(FindRootElement(&source_, &e, "Project"), 674u);
  EXPECT_TRUE(IsAllZero(e));
}

TEST_F(NavigationTest, RootFoundAfterDeclaration) {
  Load("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Project>\n x\n</Project>\n");
  XmlElement root = Root("Project");
  EXPECT_EQ(root.size, sizeof(XmlElement));
  EXPECT_EQ(root.text, source_.text);
  EXPECT_EQ(Content(root), "\n x\n");
}

// Depth plays no part: the nested Name opens earlier in the text than the direct child, so "inner"
// wins over "outer".
TEST_F(NavigationTest, FirstChildIsFirstInDocumentOrderAtAnyDepth) {
  Load("<Project><Segments><Segment><Name>inner</Name></Segment></Segments>"
       "<Name>outer</Name></Project>");
  XmlElement root = Root("Project");
  XmlElement name = EmptyElement();
  ASSERT_EQ(FindFirstChild(&root, &name, "Name"), 0u);
  EXPECT_EQ(Content(name), "inner");
  EXPECT_EQ(name.size, sizeof(XmlElement));
}

TEST_F(NavigationTest, FirstChildCodes) {
  Load("<P><A>1</A><B>2</P>");
  XmlElement root = Root("P");
  XmlElement e = EmptyElement();
  XmlElement small = EmptyElement();
  small.size = 4;
  EXPECT_EQ(FindFirstChild(&root, nullptr, "A"), 689u);
  EXPECT_EQ(FindFirstChild(&root, &small, "A"), 693u);
  // A null or undersized parent leaves the size in `e` alone. Were it cleared here, the next call
  // would answer 693 for the record instead of judging its parent.
  EXPECT_EQ(FindFirstChild(nullptr, &e, "A"), 701u);
  EXPECT_EQ(FindFirstChild(&small, &e, "A"), 705u);
  XmlElement notFound = EmptyElement();
  EXPECT_EQ(FindFirstChild(&notFound, &e, "A"), 720u);
  // A failed lookup clears the record, its size included.
  EXPECT_TRUE(IsAllZero(e));
  // The cleared size is now 0, so the same record is refused like an undersized one. A caller must
  // take a new EmptyElement after a failed first-child lookup.
  EXPECT_EQ(FindFirstChild(&root, &e, "A"), 693u);
  e = EmptyElement();
  EXPECT_EQ(FindFirstChild(&root, &e, "C"), 733u);
  e = EmptyElement();
  EXPECT_EQ(FindFirstChild(&root, &e, "B"), 738u);
  e = EmptyElement();
  EXPECT_EQ(FindFirstChild(&root, &e, "A"), 0u);
  EXPECT_EQ(Content(e), "1");
}

// The checks come in the same order as in FindFirstChild. The codes lie 160 higher up to the
// parent that was never found (720 becomes 880), then 159 higher for a missing name (733 becomes
// 892) and a missing end tag (738 becomes 897).
TEST_F(NavigationTest, ValueChildUsesItsOwnCodes) {
  Load("<P><A>1</A><B>2</P>");
  XmlElement root = Root("P");
  XmlElement e = EmptyElement();
  XmlElement small = EmptyElement();
  small.size = 4;
  XmlElement notFound = EmptyElement();
  EXPECT_EQ(FindValueChild(&root, nullptr, "A"), 849u);
  EXPECT_EQ(FindValueChild(&root, &small, "A"), 853u);
  EXPECT_EQ(FindValueChild(nullptr, &e, "A"), 861u);
  EXPECT_EQ(FindValueChild(&small, &e, "A"), 865u);
  EXPECT_EQ(FindValueChild(&notFound, &e, "A"), 880u);
  e = EmptyElement();
  EXPECT_EQ(FindValueChild(&root, &e, "C"), 892u);
  e = EmptyElement();
  EXPECT_EQ(FindValueChild(&root, &e, "B"), 897u);
  e = EmptyElement();
  EXPECT_EQ(FindValueChild(&root, &e, "A"), 0u);
}

// A self-closing element counts as having content, of length 0. The answer is therefore "no such
// child" (733) and not the 720 of a parent that was never found, and the A after it is not taken
// for its child.
TEST_F(NavigationTest, ChildOfSelfClosingParentIsNotFound) {
  Load("<P><Q/>......<A>1</A></P>");
  XmlElement root = Root("P");
  XmlElement q = EmptyElement();
  ASSERT_EQ(FindFirstChild(&root, &q, "Q"), 0u);
  XmlElement a = EmptyElement();
  EXPECT_EQ(FindFirstChild(&q, &a, "A"), 733u);
}

// The empty record makes the first call a first-child lookup, and the filled one turns later calls
// into sibling lookups. The loop thus ends with 790, the sibling code, where a list without
// entries would end with 733. The second Segment counts although it lies inside Other, while the
// one after the parent's end tag stays out of reach.
TEST_F(NavigationTest, NextChildWalksSiblingsAndKeepsTheLast) {
  Load("<Segments><Segment>1</Segment>\n<Other><Segment>2</Segment></Other>"
       "<Segment>3</Segment></Segments><Segment>outside</Segment>");
  XmlElement parent = Root("Segments");
  XmlElement segment = EmptyElement();
  std::string seen;
  uint32_t status;
  while ((status = NextChild(&parent, &segment, "Segment")) == 0) {
    seen += Content(segment);
  }
  EXPECT_EQ(seen, "123");
  EXPECT_EQ(status, 790u);
  EXPECT_EQ(Content(segment), "3") << "the record still describes the last";
}

TEST_F(NavigationTest, NextSiblingSearchesOnlyAfterTheElement) {
  Load("<L><I><J>inside</J></I><J>after</J></L>");
  XmlElement list = Root("L");
  XmlElement item = EmptyElement();
  ASSERT_EQ(FindFirstChild(&list, &item, "I"), 0u);
  ASSERT_EQ(FindNextSibling(&item, "J"), 0u);
  EXPECT_EQ(Content(item), "after");
}

TEST_F(NavigationTest, EndTagOfLongerNameEndsTheElementSearch) {
  // The first end tag that begins with the name decides.
  Load("<L><I><I2>a</I2></I></L>");
  XmlElement list = Root("L");
  XmlElement item = EmptyElement();
  EXPECT_EQ(FindFirstChild(&list, &item, "I"), 738u);
}

// Unlike a failed first-child lookup, a failed sibling lookup keeps the record, so `item` can be
// used again for J without being found anew.
TEST_F(NavigationTest, NextSiblingCodesLeaveRecordUnchanged) {
  Load("<L><I>a</I><I>b</L>");
  XmlElement list = Root("L");
  XmlElement item = EmptyElement();
  ASSERT_EQ(FindFirstChild(&list, &item, "I"), 0u);
  XmlElement before = item;
  EXPECT_EQ(FindNextSibling(&item, "I"), 795u);
  EXPECT_EQ(std::memcmp(&item, &before, sizeof item), 0);
  EXPECT_EQ(FindNextSibling(&item, "J"), 790u);
  EXPECT_EQ(std::memcmp(&item, &before, sizeof item), 0);
  XmlElement small = item;
  small.size = 1;
  EXPECT_EQ(FindNextSibling(nullptr, "I"), 759u);
  EXPECT_EQ(FindNextSibling(&small, "I"), 763u);
  XmlElement empty = EmptyElement();
  EXPECT_EQ(FindNextSibling(&empty, "I"), 776u);
}

TEST_F(NavigationTest, NextChildCodes) {
  Load("<L><I>a</I></L>");
  XmlElement list = Root("L");
  XmlElement item = EmptyElement();
  XmlElement small = EmptyElement();
  small.size = 0;
  EXPECT_EQ(NextChild(&list, nullptr, "I"), 808u);
  EXPECT_EQ(NextChild(&list, &small, "I"), 812u);
  EXPECT_EQ(NextChild(nullptr, &item, "I"), 820u);
  EXPECT_EQ(NextChild(&small, &item, "I"), 824u);
  // NextChild has codes of its own for its arguments only; past them it passes on the result of
  // the lookup it chose.
  EXPECT_EQ(NextChild(&list, &item, "X"), 733u) << "the first-child lookup's code";
}

TEST_F(NavigationTest, CopyElementContent) {
  // FindEndTag wants the name's length plus 3 bytes behind a start tag, even a self-closing one.
  // For S that makes 4, and the dots supply 7.
  Load("<P><A>hello</A><E></E><S/>.......</P>");
  XmlElement root = Root("P");
  XmlElement a = EmptyElement();
  XmlElement e = EmptyElement();
  XmlElement s = EmptyElement();
  ASSERT_EQ(FindFirstChild(&root, &a, "A"), 0u);
  ASSERT_EQ(FindFirstChild(&root, &e, "E"), 0u);
  ASSERT_EQ(FindFirstChild(&root, &s, "S"), 0u);

  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // The buffer must be larger than the content although no NUL is written: five bytes are refused
  // a size of 5 and accepted with 6. Callers that need a string must zero the buffer first.
  EXPECT_EQ(CopyElementContent(&a, buffer, 5), 1u) << "needs room for more";
  EXPECT_EQ(buffer[0], 'x') << "untouched when it does not fit";
  EXPECT_EQ(CopyElementContent(&a, buffer, 6), 0u);
  EXPECT_EQ(std::string(buffer, 6), "hellox") << "no terminator added";
  EXPECT_EQ(CopyElementContent(&e, buffer, 8), 0u);
  EXPECT_EQ(buffer[0], '\0');
  // Set again because the copy of E has already left a NUL here, which would hide a copy of S that
  // wrote nothing.
  buffer[0] = 'x';
  EXPECT_EQ(CopyElementContent(&s, buffer, 8), 0u);
  EXPECT_EQ(buffer[0], '\0');

  XmlElement small = a;
  small.size = 3;
  XmlElement empty = EmptyElement();
  EXPECT_EQ(CopyElementContent(nullptr, buffer, 8), 961u);
  EXPECT_EQ(CopyElementContent(&small, buffer, 8), 965u);
  EXPECT_EQ(CopyElementContent(&a, nullptr, 8), 973u);
  EXPECT_EQ(CopyElementContent(&empty, buffer, 8), 977u);
}

TEST_F(NavigationTest, GetElementContent) {
  Load("<P><A> hi </A><S/>.......</P>");
  XmlElement root = Root("P");
  XmlElement a = EmptyElement();
  XmlElement s = EmptyElement();
  ASSERT_EQ(FindFirstChild(&root, &a, "A"), 0u);
  ASSERT_EQ(FindFirstChild(&root, &s, "S"), 0u);
  const char* content = "stale";
  uint32_t length = 99;
  ASSERT_EQ(GetElementContent(&a, &content, &length), 0u);
  EXPECT_EQ(std::string(content, length), " hi ");
  // Status 0 with a null pointer means present but empty, so a caller must tell a failure by the
  // status and not by the pointer.
  ASSERT_EQ(GetElementContent(&s, &content, &length), 0u);
  EXPECT_EQ(content, nullptr);
  EXPECT_EQ(length, 0u);

  XmlElement small = a;
  small.size = 0;
  XmlElement empty = EmptyElement();
  EXPECT_EQ(GetElementContent(nullptr, &content, &length), 1003u);
  EXPECT_EQ(GetElementContent(&small, &content, &length), 1007u);
  EXPECT_EQ(GetElementContent(&a, nullptr, &length), 1015u);
  EXPECT_EQ(GetElementContent(&a, &content, nullptr), 1015u);
  EXPECT_EQ(GetElementContent(&empty, &content, &length), 1019u);
}

}  // namespace
}  // namespace zemc
