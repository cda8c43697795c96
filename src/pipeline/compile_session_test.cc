/*
 * Runs whole compiles through CompileSession and looks at what the session still offers
 * afterwards. One test sets each end-to-end document against the output of the zemc command
 * itself; the others check one document's model, places, findings or failure.
 */
#include "pipeline/compile_session.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "harness/harness.h"

namespace zemc {
namespace {

// A directory that cannot be opened gives an empty list, not a failure; the caller's size check
// catches that, since its loop would otherwise pass without testing a document.
std::vector<std::string> CaseDocuments() {
  std::vector<std::string> documents;
  const std::string root = zemc_test::CasesRoot();
  DIR* dir = opendir(root.c_str());
  if (dir == nullptr) return documents;
  while (const dirent* entry = readdir(dir)) {
    const std::string source = root + "/" + entry->d_name + "/source.xml";
    if (entry->d_name[0] != '.' && zemc_test::FileExists(source)) {
      documents.push_back(source);
    }
  }
  closedir(dir);
  return documents;
}

std::string Printed(const CompileSession& session) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  for (const Diagnostic& message : session.messages()) {
    PrintDiagnostic(out, session.path().c_str(), message);
  }
  // open_memstream settles buffer and size only on a flush or close, so the text is copied after
  // fclose; the buffer is then the caller's to free.
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// The messages a session records print as zemc -w all prints them, and its
// verdict is zemc's, for every document of the end-to-end cases.
TEST(CompileSession, RecordsWhatZemcPrints) {
  const std::vector<std::string> documents = CaseDocuments();
  ASSERT_GT(documents.size(), 20u);
  zemc_test::TempDir temp;
  const std::string script = temp.File("out.py");
  for (const std::string& path : documents) {
    SCOPED_TRACE(path);
    CompileRequest request;
    request.path = path;
    std::unique_ptr<CompileSession> session = CompileSession::Run(request);
    // The mode follows the kind the session chose, and -wall matches a request without a warning
    // policy. The command's SRC, DES and verdict lines are not recorded messages, so the expected
    // text adds them.
    const std::string out = zemc_test::RunZemc(
        {session->isPackage() ? "-m3" : "-m2", "-wall", "-s" + path,
         "-d" + script});
    const std::string head =
        "ZEMC:SRC = " + path + "\nZEMC:DES = " + script + "\n";
    const std::string verdict =
        session->compiled() ? "ZEMC:OK!\n" : "ZEMC:FAILED!\n";
    EXPECT_EQ(out, head + Printed(*session) + verdict);
  }
}

// What the session gives stays valid after Run returns: the model, its
// texts, the findings and the messages about its elements.
TEST(CompileSession, KeepsTheModelFindingsAndMessagesAlive) {
  const std::string path =
      zemc_test::CasesRoot() + "/flow-located-read-error/source.xml";
  std::unique_ptr<CompileSession> session =
      CompileSession::Run(CompileRequest{path, {}, false});
  ASSERT_TRUE(session->isPackage());
  ASSERT_NE(session->package(), nullptr);
  EXPECT_STREQ(session->package()->Name, "range");
  ASSERT_NE(session->document(), nullptr);
  const Diagnostic* placed = nullptr;
  for (const Diagnostic& message : session->messages()) {
    if (message.placesChain) placed = &message;
  }
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->id, Msg::kNodeIdOutOfRange);
  EXPECT_EQ(placed->chain, 1u);
  EXPECT_EQ(session->Locate(placed->begin).line, 23u);
  // The end offset is excluded: 100 to 130 would give 30 bytes. The two checks below show that the
  // range spans the whole element, start tag to end tag.
  const std::string element(session->document()->source.text + placed->begin,
                            placed->end - placed->begin);
  EXPECT_EQ(element.compare(0, 5, "<Node"), 0) << element;
  EXPECT_EQ(element.substr(element.size() - 7), "</Node>") << element;
}

TEST(CompileSession, EachFindingIsReportedOnce) {
  const std::string path =
      zemc_test::CasesRoot() + "/flow-warnings-project/source.xml";
  std::unique_ptr<CompileSession> session =
      CompileSession::Run(CompileRequest{path, {}, false});
  ASSERT_NE(session->project(), nullptr);
  // Without this, two empty lists would agree and the count below would prove nothing.
  ASSERT_FALSE(session->findings().empty());
  size_t warnings = 0;
  for (const Diagnostic& message : session->messages()) {
    if (message.severity == Severity::kWarning) ++warnings;
  }
  EXPECT_EQ(warnings, session->findings().size());
}

TEST(CompileSession, ADocumentThatCannotBeReadHasNoModel) {
  zemc_test::TempDir temp;
  std::unique_ptr<CompileSession> session =
      CompileSession::Run(CompileRequest{temp.File("missing.xml"), {}, false});
  EXPECT_FALSE(session->read());
  EXPECT_FALSE(session->compiled());
  ASSERT_FALSE(session->messages().empty());
  // With no file to look at, the kind falls back to the request's `package` flag, false here, so
  // the failure is a project's. Read reports it after any lines from loading, which makes it the
  // last message.
  EXPECT_EQ(session->messages().back().id, Msg::kLoadProjectFailed);
}

}  // namespace
}  // namespace zemc
