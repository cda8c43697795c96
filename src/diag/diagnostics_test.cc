#include "diag/diagnostics.h"

#include <string>

#include "gtest/gtest.h"
#include "harness/model_builder.h"

namespace zemc {
namespace {

TEST(Diagnostics, DocumentTextIsAValueNeverAFormat) {
  zemc_test::CapturedDiagnostics diag;
  diag->Report<Msg::kPreprocessingSegment>("s%d", "x");
  EXPECT_EQ(diag.Messages(), "ZEMC:Pre-processing Segment s%d(x)......!\n");
}

// With flow checks on, the innermost line of each chain is located once;
// a failure the reader goes on after ends its chain.
TEST(Diagnostics, EachChainIsLocatedAtItsInnermostElement) {
  const char text[] = "<A>\n  <B/>\n</A>\n";
  zemc_test::CapturedDiagnostics diag;
  diag->SetDocument("doc.xml", text, sizeof text - 1, false);
  ASSERT_TRUE(diag->warningPolicy.Apply("all", nullptr));
  {
    ElementScope inner(*diag, 6);
    diag->Report<Msg::kNodeFailed>();
    diag->Report<Msg::kNodeFailed>();
  }
  diag->FailureTolerated();
  {
    ElementScope outer(*diag, 0);
    diag->Report<Msg::kNodeFailed>();
  }
  EXPECT_EQ(diag.Messages(),
            "doc.xml:2:3: error: Read Section [ Nodes.Node[X] ] failed\n"
            "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed\n"
            "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed\n"
            "doc.xml:1:1: error: Read Section [ Nodes.Node[X] ] failed\n"
            "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed\n");
}

}  // namespace
}  // namespace zemc
