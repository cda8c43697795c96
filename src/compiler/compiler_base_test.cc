/*
 * Tests the shared compiler base on its own, then through ProjectCompiler where a whole compile is
 * needed. Messages are caught in memory and scripts go to temporary directories, so both can be
 * compared byte for byte. Faults come from a FaultPlan, from paths that cannot be opened and from
 * a device that is always full. Several tests call Close twice, because closing must be repeatable
 * and silent.
 */
#include "compiler/compiler_base.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "harness/harness.h"
#include "project/project_compiler.h"

namespace zemc {
namespace {

// Messages go to a memory stream so each test sees exactly its lines.
class MessageSink {
 public:
  // open_memstream keeps the two addresses and updates the members behind them, so the sink must
  // stay where it was built.
  MessageSink() : file_(open_memstream(&data_, &size_)) {}
  ~MessageSink() {
    // The stream is closed before its buffer is freed, since closing may still write to the
    // buffer; the buffer itself is left to the caller to free.
    std::fclose(file_);
    std::free(data_);
  }
  FILE* file() const { return file_; }
  std::string Text() {
    // `data_` and `size_` are only up to date after a flush or a close.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  // Declared before `file_` because members are initialised in this order; otherwise null and 0
  // would be stored after open_memstream had already received the addresses.
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

// The first element of the name anywhere in the loaded text.
XmlElement FindInSource(const SourceBuffer& source, const char* name) {
  // The search starts from an element made by hand that spans the whole text, so a name is found
  // at whatever depth it stands. The result points into the source and is of no use once that is
  // released.
  XmlElement element = EmptyElement();
  element.valid = 1;
  element.text = source.text;
  element.textLength = source.length;
  uint32_t length = static_cast<uint32_t>(std::strlen(name));
  EXPECT_EQ(FindStartTag(&element, name, length), 1) << name;
  EXPECT_EQ(FindEndTag(&element), 1) << name;
  return element;
}

TEST(CompilerBase, StartsEmpty) {
  MessageSink sink;
  CompilerBase compiler(sink.file());
  EXPECT_EQ(compiler.outputFile, 0);
  EXPECT_EQ(compiler.outputStream, nullptr);
  EXPECT_EQ(compiler.source.size, 0u);
  EXPECT_EQ(compiler.source.text, nullptr);
  EXPECT_EQ(compiler.source.length, 0u);
  EXPECT_EQ(compiler.pool.count, 0u);
  compiler.Close();
  compiler.Close();
  EXPECT_EQ(sink.Text(), "");
}

TEST(CompilerBase, ReportTakesDocumentTextAsValue) {
  MessageSink sink;
  CompilerBase compiler(sink.file());
  // The value itself holds a conversion, "s%d", which must come out unchanged instead of being
  // read as part of the format.
  compiler.Report<Msg::kPreprocessingSegment>("s%d", "x");
  EXPECT_EQ(sink.Text(), "ZEMC:Pre-processing Segment s%d(x)......!\n");
}

TEST(CompilerBase, ScriptLifecycle) {
  zemc_test::TempDir temp;
  MessageSink sink;
  CompilerBase compiler(sink.file());
  std::string path = temp.File("out.py");
  ASSERT_TRUE(compiler.OpenScript(path.c_str()));
  EXPECT_GT(compiler.outputFile, 0);
  ASSERT_NE(compiler.outputStream, nullptr);
  EXPECT_TRUE(compiler.outputStream->Write(Template<'s'>("# %s\n"), "x"));
  EXPECT_TRUE(compiler.CloseScript());
  EXPECT_EQ(compiler.outputFile, 0);
  EXPECT_EQ(compiler.outputStream, nullptr);
  EXPECT_EQ(zemc_test::ReadFileBytes(path), "# x\n");
  // With no stream open there is nothing that could have been completed, so the answer is false.
  EXPECT_FALSE(compiler.CloseScript()) << "nothing open any more";
}

TEST(CompilerBase, ScriptThatCannotBeOpened) {
  zemc_test::TempDir temp;
  CompilerBase compiler(nullptr);
  // The directory "missing" does not exist, so opening fails without any permission tricks.
  EXPECT_FALSE(compiler.OpenScript(temp.File("missing/out.py").c_str()));
  // -1 tells a failed open from 0, the value while no file is open.
  EXPECT_EQ(compiler.outputFile, -1);
  EXPECT_EQ(compiler.outputStream, nullptr);
}

TEST(CompilerBase, InjectedWriteFaultReachesTheScript) {
  zemc_test::TempDir temp;
  FaultPlan faults;
  // Writes count from 1: "one" passes and "two" fails. The failure must also be remembered until
  // CloseScript, while the file keeps what was written before it.
  faults.failWriteAt = 2;
  CompilerBase compiler(nullptr, faults);
  std::string path = temp.File("out.py");
  ASSERT_TRUE(compiler.OpenScript(path.c_str()));
  EXPECT_TRUE(compiler.outputStream->Write(FixedText("one\n")));
  EXPECT_FALSE(compiler.outputStream->Write(FixedText("two\n")));
  EXPECT_FALSE(compiler.CloseScript());
  EXPECT_EQ(zemc_test::ReadFileBytes(path), "one\n");
}

TEST(CompilerBase, FullDiskIsSeenAtClose) {
  CompilerBase compiler(nullptr);
  ASSERT_TRUE(compiler.OpenScript("/dev/full"));
  // The few bytes fit in the stream's buffer, so this write succeeds; the device refuses them only
  // when closing flushes the buffer.
  EXPECT_TRUE(compiler.outputStream->Write(FixedText("buffered")));
  EXPECT_FALSE(compiler.CloseScript());
}

TEST(CompilerBase, CloseClosesAScriptLeftOpen) {
  zemc_test::TempDir temp;
  CompilerBase compiler(nullptr);
  std::string path = temp.File("out.py");
  ASSERT_TRUE(compiler.OpenScript(path.c_str()));
  compiler.outputStream->Write(FixedText("kept"));
  // Close has to flush as well as close, or "kept" would be lost with the buffer.
  compiler.Close();
  EXPECT_EQ(compiler.outputStream, nullptr);
  EXPECT_EQ(compiler.outputFile, 0);
  EXPECT_EQ(zemc_test::ReadFileBytes(path), "kept");
}

TEST(CompilerBase, InjectedAllocationFaultReachesThePool) {
  FaultPlan faults;
  // Only the second allocation fails: "a" and "c" get their copies and "b" gets null, so one
  // refusal does not disable the pool.
  faults.failAllocationAt = 2;
  CompilerBase compiler(nullptr, faults);
  EXPECT_NE(compiler.CopyToPool("a", 1), nullptr);
  EXPECT_EQ(compiler.CopyToPool("b", 1), nullptr);
  EXPECT_NE(compiler.CopyToPool("c", 1), nullptr);
}

TEST(CompilerBase, ValueReadersUseThePool) {
  zemc_test::TempDir temp;
  std::string path = temp.File("doc.xml");
  zemc_test::WriteFileBytes(path, "<P>\r\n<T> text </T><N> 12 </N></P>");
  CompilerBase compiler(nullptr);
  ASSERT_EQ(compiler.LoadSourceFile(path.c_str()), 0u);
  XmlElement root = FindInSource(compiler.source, "P");
  EXPECT_STREQ(compiler.ReadChildText(&root, "T"), "text");
  EXPECT_EQ(compiler.ReadChildInteger(&root, "N"), 12);
  XmlElement t = FindInSource(compiler.source, "T");
  EXPECT_STREQ(compiler.CopyElementText(&t), "text");
  // The two copies of "text" are the only allocations; reading the integer takes none.
  EXPECT_EQ(compiler.pool.count, 2u);
  compiler.Close();
  EXPECT_EQ(compiler.source.text, nullptr);
  compiler.Close();
}

// Without flow checks nothing locates an element once the model stands,
// so the text is given back before the script takes its pages; with them
// a write error may still need it.
TEST(CompilerPipeline, TextIsGivenBackBeforeWritingOnlyWithoutFlowChecks) {
  // The same document is compiled with and without checks, so only the policy can explain a
  // difference in what happens to the text.
  const std::string source =
      zemc_test::CasesRoot() + "/nodes-every-type/source.xml";
  for (bool checks : {false, true}) {
    zemc_test::TempDir temp;
    const std::string script = temp.File("out.py");
    MessageSink sink;
    ProjectCompiler compiler(sink.file());
    if (checks) {
      // Applied before Compile, because the policy is consulted when the model is finished and the
      // text may be released.
      ASSERT_TRUE(compiler.warningPolicy.Apply("all", nullptr));
    }
    ASSERT_EQ(compiler.Compile(source.c_str(), script.c_str(), 0), 1u)
        << sink.Text();
    // Without checks the text is gone (true == true); with checks it is still loaded (false ==
    // false).
    EXPECT_EQ(compiler.source.text == nullptr, !checks);
    EXPECT_TRUE(zemc_test::FileExists(script));
  }
}

struct LoadFailureCase {
  const char* name;
  const char* contents;  // null: no file at all
};

class ProjectLoadFailureTest
    : public ::testing::TestWithParam<LoadFailureCase> {};

// A missing file and an empty one must look the same to the user: one line, result 0 and no script
// left behind.
TEST_P(ProjectLoadFailureTest, ReportsCode172AndWritesNoScript) {
  zemc_test::TempDir temp;
  std::string source = temp.File("doc.xml");
  std::string script = temp.File("out.py");
  if (GetParam().contents != nullptr) {
    zemc_test::WriteFileBytes(source, GetParam().contents);
  }
  MessageSink sink;
  ProjectCompiler compiler(sink.file());
  EXPECT_EQ(compiler.Compile(source.c_str(), script.c_str(), 7), 0u);
  // Compile was given 7, yet the field holds 1, and it does so even though the load failed.
  EXPECT_EQ(compiler.virtualMode, 1u);
  EXPECT_EQ(sink.Text(),
            "ERROR: CODE=172 DESP=Load Source XML Project failure!\n");
  EXPECT_EQ(compiler.source.text, nullptr);
  EXPECT_FALSE(zemc_test::FileExists(script));
  compiler.Close();
  compiler.Close();
  EXPECT_EQ(sink.Text(),
            "ERROR: CODE=172 DESP=Load Source XML Project failure!\n")
      << "closing prints nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, ProjectLoadFailureTest,
    ::testing::Values(LoadFailureCase{"Missing", nullptr},
                      LoadFailureCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<LoadFailureCase>& info) {
      // gtest appends this to the test's name, so it may hold only letters, digits and underscores
      // and must differ between cases.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace zemc
