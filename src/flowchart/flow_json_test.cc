// zemflow --format json as a program reads it: the model of a small
// document written out whole, and every function name it gives defined by
// the script zemc writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/harness.h"

namespace zemc_test {
namespace {

std::string Source(const std::string& path) {
  return std::string(ZEMC_SOURCE_DIR) + "/" + path;
}

ProcessResult Zemflow(std::vector<std::string> args) {
  args.insert(args.begin(), "zemflow");
  return RunProcess(ZEMFLOW_BINARY, args);
}

// Every value of `key` in the JSON text, in order.
std::vector<std::string> ValuesOf(const std::string& json,
                                  const std::string& key) {
  std::vector<std::string> values;
  const std::string marker = "\"" + key + "\": \"";
  size_t at = 0;
  while ((at = json.find(marker, at)) != std::string::npos) {
    at += marker.size();
    values.push_back(json.substr(at, json.find('"', at) - at));
  }
  return values;
}

// tests/zemtest/loop.model.json is the model of loop.xml as checked by
// hand against the document: a loop between nodes, a loop between steps, a
// step calling a component, an exception default's handler, a final step.
TEST(FlowJsonTest, ModelOfASmallDocumentIsTheExpectedFile) {
  const std::string document = Source("tests/zemtest/loop.xml");
  const std::string expected = ReplaceAll(
      ReadFileBytes(Source("tests/zemtest/loop.model.json")), "@DOCUMENT@",
      document);
  const ProcessResult out = Zemflow({document, "--format", "json"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("", out.err);
  ExpectSameText(expected, out.out, "standard output");
  TempDir dir;
  const ProcessResult file =
      Zemflow({document, "--format=json", "-o", dir.File("loop.json")});
  EXPECT_EQ(0, file.status) << file.err;
  ExpectSameText(expected, ReadFileBytes(dir.File("loop.json")), "file");
}

// The names the model gives are the script's own: each function is
// defined, each call made, in the script of either kind of document.
TEST(FlowJsonTest, EveryFunctionNamedIsOneTheScriptDefines) {
  TempDir dir;
  const struct {
    const char* document;
    const char* mode;
    size_t functions;  // at least
  } cases[] = {{"examples/zbank.xml", "-m2", 44},
               {"examples/bankpkg.xml", "-m3", 17}};
  for (const auto& c : cases) {
    const std::string script = dir.File("s.py");
    RunZemc({c.mode, "-s" + Source(c.document), "-d" + script});
    const std::string text = ReadFileBytes(script);
    const ProcessResult model =
        Zemflow({Source(c.document), "--format", "json"});
    ASSERT_EQ(0, model.status) << model.err;
    const std::vector<std::string> functions =
        ValuesOf(model.out, "function");
    EXPECT_LE(c.functions, functions.size()) << c.document;
    for (const std::string& name : functions) {
      EXPECT_NE(std::string::npos, text.find("\ndef " + name + "("))
          << c.document << ": " << name;
    }
    // A placeholder's target is imported, never called.
    for (const std::string& call : ValuesOf(model.out, "call")) {
      EXPECT_TRUE(text.find(" " + call + "(") != std::string::npos ||
                  text.find(" as " + call + ";") != std::string::npos)
          << c.document << ": " << call;
    }
  }
}

// --trade keeps the head, the trade's segment and the one trade.
TEST(FlowJsonTest, TradeOptionKeepsOneTradeAndItsSegment) {
  const ProcessResult one = Zemflow(
      {Source("examples/zbank.xml"), "--format", "json", "--trade", "Q100"});
  ASSERT_EQ(0, one.status) << one.err;
  EXPECT_EQ(std::vector<std::string>({"QUERY"}),
            ValuesOf(one.out, "segment"));
  const std::vector<std::string> functions = ValuesOf(one.out, "function");
  EXPECT_EQ(1, std::count_if(functions.begin(), functions.end(),
                             [](const std::string& name) {
                               return name.compare(0, 1, "M") == 0;
                             }));
  EXPECT_EQ(1u, CountOccurrences(one.out, "\"format\": \"zemflow-model\""));
  EXPECT_EQ(1u, CountOccurrences(one.out, "\"version\": 2,"));
}

}  // namespace
}  // namespace zemc_test
