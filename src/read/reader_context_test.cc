/*
 * Checks how ReaderContext hands out text: values read from a loaded document come back as copies
 * held by a BlockPool, and a copy the pool refuses gives null and one diagnostic line. The first
 * test goes from a file on disk through SourceDocument::Load to the readers; the second loads no
 * document and drives CopyToPool directly.
 */
#include "read/reader_context.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"
#include "harness/model_builder.h"
#include "xml/navigation.h"

namespace zemc {
namespace {

// The first element of the name anywhere in the loaded text.
XmlElement FindInSource(const SourceBuffer& source, const char* name) {
  XmlElement element = EmptyElement();
  element.valid = 1;
  element.text = source.text;
  element.textLength = source.length;
  uint32_t length = static_cast<uint32_t>(std::strlen(name));
  EXPECT_EQ(FindStartTag(&element, name, length), 1) << name;
  EXPECT_EQ(FindEndTag(&element), 1) << name;
  return element;
}

TEST(ReaderContext, ValueReadersCopyIntoThePool) {
  zemc_test::TempDir temp;
  std::string path = temp.File("doc.xml");
  zemc_test::WriteFileBytes(path, "<P>\r\n<T> text </T><N> 12 </N></P>");
  zemc_test::CapturedDiagnostics diag;
  SourceDocument document;
  BlockPool pool;
  ASSERT_EQ(document.Load(path.c_str(), *diag), 0u);
  ReaderContext ctx(document, *diag, pool);
  XmlElement root = FindInSource(document.source, "P");
  EXPECT_STREQ(ctx.ReadChildText(&root, "T"), "text");
  EXPECT_EQ(ctx.ReadChildInteger(&root, "N"), 12);
  XmlElement t = FindInSource(document.source, "T");
  EXPECT_STREQ(ctx.CopyElementText(&t), "text");
  // One block from ReadChildText and one from CopyElementText; reading the integer leaves the
  // count alone.
  EXPECT_EQ(pool.count, 2u);
  document.Release();
  EXPECT_EQ(document.source.text, nullptr);
  document.Release();
  EXPECT_EQ(diag.Messages(), "");
}

// A copy the pool refuses prints the allocation line once, at the copy.
TEST(ReaderContext, ARefusedCopyPrintsTheAllocationLine) {
  zemc_test::CapturedDiagnostics diag;
  SourceDocument document;
  BlockPool pool;
  // The second request fails and the third succeeds again, yet MemoryRefused stays true after that
  // success.
  pool.FailAllocationAt(2);
  ReaderContext ctx(document, *diag, pool);
  EXPECT_NE(ctx.CopyToPool("a", 1), nullptr);
  EXPECT_EQ(ctx.CopyToPool("b", 1), nullptr);
  EXPECT_NE(ctx.CopyToPool("c", 1), nullptr);
  EXPECT_TRUE(ctx.MemoryRefused());
  EXPECT_EQ(diag.Messages(), "ERROR: CODE=906 DESP=Allocate Memory failure!\n");
}

}  // namespace
}  // namespace zemc
