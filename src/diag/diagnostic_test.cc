/*
 * Tests how Diagnostics fills in messages and what its consumers make of them. One test pins the
 * printed start of several message kinds, one compares recorded messages field by field, and one
 * prints recorded messages again and expects the output of the printing consumer. The last two
 * share a small document whose offsets and line numbers the expectations rely on.
 */
#include "diag/diagnostic.h"

#include <string>
#include <vector>

#include "diag/diagnostics.h"
#include "gtest/gtest.h"
#include "harness/model_builder.h"

namespace zemc {
namespace {

// The same calls through the printing and the recording consumer: the
// printed lines are zemc's, the recorded messages say the same as data.
TEST(PrintingConsumer, EachKindStartsItsOwnWay) {
  zemc_test::CapturedDiagnostics diag;
  diag->Report<Msg::kStepWriteFailed>(4u);
  diag->Report<Msg::kStepIdOutOfRange>(200u, 127u);
  // The argument "%s" must come out unchanged as P(%s), which shows that document text is never
  // used as a format.
  diag->Report<Msg::kCompilingProject>("P", "%s");
  diag->Report<Msg::kStepSelfLoop>("Q1", 2u);
  EXPECT_EQ(diag.Messages(),
            "ERROR: CODE=3836 DESP=Build Step[4] failed\n"
            "ERROR: Step Id(200) out of Range(1~127)\n"
            "ZEMC:Compiling Project P(%s) to Object......!\n"
            "Trade(Q1) Step(2) True and False EQU Self not Allowed!\n");
}

struct Expected {
  Msg id;
  Severity severity;
  uint32_t code;
  const char* text;
  uint32_t begin;
  uint32_t end;
  uint32_t chain;
  bool placesChain;
  uint32_t line;  // of `at`
};

// Chains: a failure after a line of another kind opens one; a failure the
// reader goes on after opens the next one, placed again; a progress line
// or a warning closes the chain.
TEST(RecordingConsumer, GivesEachMessageAsData) {
  const char text[] = "<A>\n  <B/>\n</A>\n";
  RecordingConsumer recording;
  // The compiler kind picks the code: kNodeFailed is 668 for a package here and 1571 for a project
  // in the next test.
  Diagnostics diag(recording, CompilerKind::kPackage);
  diag.SetDocument("doc.xml", text, sizeof text - 1, false);
  // With the warnings on, a chain gets a place; that is why placesChain and a line number are
  // expected below.
  ASSERT_TRUE(diag.warningPolicy.Apply("all", nullptr));
  diag.Report<Msg::kObjectCompiled>();
  {
    ElementScope inner(diag, 6, 10);
    diag.Report<Msg::kNodeFailed>();
    diag.Report<Msg::kNodeFailed>();
  }
  // Without this call the next failure would continue chain 1 instead of opening chain 2 at the
  // outer element.
  diag.FailureTolerated();
  {
    ElementScope outer(diag, 0, 15);
    diag.Report<Msg::kNodeFailed>();
  }
  diag.ReportWarning(Msg::kNodeNotReached, 104, 6, 10, "it");
  // The warning before it closed chain 2, so this error opens chain 3. It is reported outside any
  // element and therefore has neither offsets nor a place.
  diag.Report<Msg::kWarningsAsErrors>(1u);
  const uint32_t none = Diagnostic::kNoOffset;
  const Expected expected[] = {
      {Msg::kObjectCompiled, Severity::kProgress, 0, "Object Compiled!", none,
       none, 0, false, 0},
      {Msg::kNodeFailed, Severity::kError, 668,
       "Read Section [ Nodes.Node[X] ] failed", 6, 10, 1, true, 2},
      {Msg::kNodeFailed, Severity::kError, 668,
       "Read Section [ Nodes.Node[X] ] failed", 6, 10, 1, false, 0},
      {Msg::kNodeFailed, Severity::kError, 668,
       "Read Section [ Nodes.Node[X] ] failed", 0, 15, 2, true, 1},
      {Msg::kNodeNotReached, Severity::kWarning, 104, "it", 6, 10, 0, false,
       2},
      {Msg::kWarningsAsErrors, Severity::kError, 189,
       "1 flow check warning(s) with -w error", none, none, 3, false, 0},
  };
  EXPECT_EQ(recording.path(), "doc.xml");
  const std::vector<Diagnostic>& got = recording.messages();
  // The sizes must match before the loop, which indexes both lists by the same i.
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].id, expected[i].id);
    EXPECT_EQ(got[i].severity, expected[i].severity);
    EXPECT_EQ(got[i].code, expected[i].code);
    EXPECT_EQ(got[i].text, expected[i].text);
    EXPECT_EQ(got[i].begin, expected[i].begin);
    EXPECT_EQ(got[i].end, expected[i].end);
    EXPECT_EQ(got[i].chain, expected[i].chain);
    EXPECT_EQ(got[i].placesChain, expected[i].placesChain);
    EXPECT_EQ(got[i].at.line, expected[i].line);
  }
}

// What was recorded prints as the printing consumer would have printed it.
TEST(RecordingConsumer, RecordedMessagesPrintAsZemcPrintsThem) {
  const char text[] = "<A>\n  <B/>\n</A>\n";
  RecordingConsumer recording;
  Diagnostics recorded(recording, CompilerKind::kProject);
  zemc_test::CapturedDiagnostics printed;
  // Both objects get the same calls, so any difference in output comes from recording and printing
  // later.
  for (Diagnostics* diag : {&recorded, &*printed}) {
    diag->SetDocument("doc.xml", text, sizeof text - 1, false);
    ASSERT_TRUE(diag->warningPolicy.Apply("all", nullptr));
    // Only the start is given here, so the element's end equals its begin; the warning passes 6
    // and 6 to match.
    ElementScope scope(*diag, 6);
    diag->Report<Msg::kNodeFailed>();
    diag->ReportWarning(Msg::kNodeNotReached, 104, 6, 6, "it");
  }
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  for (const Diagnostic& message : recording.messages()) {
    PrintDiagnostic(out, "doc.xml", message);
  }
  // Closing the stream flushes it and brings buffer and size up to date, so it must come before
  // they are read. The buffer stays with the caller, who frees it at the end.
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, size), printed.Messages());
  // The comparison above would also hold if both outputs were wrong in the same way; the literal
  // text rules that out.
  EXPECT_EQ(printed.Messages(),
            "doc.xml:2:3: error: Read Section [ Nodes.Node[X] ] failed\n"
            "ERROR: CODE=1571 DESP=Read Section [ Nodes.Node[X] ] failed\n"
            "doc.xml:2:3: warning: it [W104]\n");
  std::free(buffer);
}

}  // namespace
}  // namespace zemc
