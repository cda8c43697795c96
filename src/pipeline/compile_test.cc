/*
 * Runs whole compiles on files and looks at what they leave behind: the session's text, the script
 * and the printed lines. One test compiles through a session it keeps, the other through the two
 * entry points that build a session of their own.
 */
#include "pipeline/compile.h"

#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"
#include "harness/model_builder.h"
#include "pipeline/document_kinds.h"

namespace zemc {
namespace {

// Without flow checks nothing locates an element once the model stands,
// so the text is given back before the script takes its pages; with them
// a write error may still need it.
TEST(CompilePipeline, TextIsGivenBackBeforeWritingOnlyWithoutFlowChecks) {
  const std::string source =
      zemc_test::CasesRoot() + "/nodes-every-type/source.xml";
  for (bool checks : {false, true}) {
    zemc_test::TempDir temp;
    const std::string script = temp.File("out.py");
    zemc_test::CapturedMessages messages;
    // The test holds the session itself so that its document can still be looked at after the
    // compile.
    DocumentSession<ProjectDocument> session(*messages);
    CompileSettings settings;
    settings.sourcePath = source.c_str();
    settings.destinationPath = script.c_str();
    if (checks) {
      ASSERT_TRUE(settings.warnings.Apply("all", nullptr));
    }
    ASSERT_TRUE(Compile(session, settings)) << messages.Messages();
    EXPECT_EQ(session.document.source.text == nullptr,
              !checks);
    EXPECT_TRUE(zemc_test::FileExists(script));
  }
}

TEST(CompilePipeline, ADocumentThatDoesNotLoadWritesNoScript) {
  // Null means the file is never created, the empty string a file of zero bytes; loading has to
  // refuse both.
  for (const char* contents : {static_cast<const char*>(nullptr), ""}) {
    zemc_test::TempDir temp;
    std::string source = temp.File("doc.xml");
    std::string script = temp.File("out.py");
    if (contents != nullptr) zemc_test::WriteFileBytes(source, contents);
    zemc_test::CapturedMessages messages;
    CompileSettings settings;
    settings.sourcePath = source.c_str();
    settings.destinationPath = script.c_str();
    settings.document.virtualMode = true;
    EXPECT_FALSE(CompileProject(settings, *messages));
    EXPECT_FALSE(CompilePackage(settings, *messages));
    // Each call adds one line, with the load code of its own kind, and both stop before a script
    // is opened.
    EXPECT_EQ(messages.Messages(),
              "ERROR: CODE=172 DESP=Load Source XML Project failure!\n"
              "ERROR: CODE=45 DESP=Load Source XML Package failure!\n");
    EXPECT_FALSE(zemc_test::FileExists(script));
  }
}

}  // namespace
}  // namespace zemc
