// The fuzzer's saved findings, replayed in process in the normal and the
// sanitizer builds (the fuzzer replays them too, but it is built with clang
// and run only by `make fuzz`), and its promises over the fixture
// documents with faults injected at spread-out points.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/scanner_model.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

std::vector<std::string> FilesIn(const std::string& dir, const char* skip) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || name == skip) continue;
    names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// What the fuzzer does with one input.
std::string Replay(const std::string& bytes, const TempDir& dir) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const zemc_fuzz::Input input = zemc_fuzz::Decode(data, bytes.size());
  std::string broken = zemc_fuzz::Check(input, dir.path());
  if (broken.empty()) broken = zemc_fuzz::CompareScanners(input.document);
  return broken;
}

TEST(FuzzRegressions, SavedFindingsKeepEveryPromise) {
  const std::string root = std::string(ZEMC_SOURCE_DIR) + "/tests/fuzz/regressions";
  for (const std::string& name : FilesIn(root, "README.md")) {
    TempDir dir;
    EXPECT_EQ("", Replay(ReadFileBytes(root + "/" + name), dir)) << name;
  }
}

// Every fixture document in the three modes, plain and with an allocation
// or a script write failing at points spread over the compile, and the
// scanner against its model: what the fuzzer checks of each input holds
// for the inputs it starts from.
TEST(FuzzRegressions, FixturesKeepEveryPromise) {
  std::vector<std::string> documents;
  for (const std::string& name : ListCaseNames()) {
    const std::string path = CasesRoot() + "/" + name + "/source.xml";
    if (FileExists(path)) documents.push_back(ReadFileBytes(path));
  }
  for (const char* example : {"zbank.xml", "bankpkg.xml"}) {
    documents.push_back(ReadFileBytes(std::string(ZEMC_SOURCE_DIR) +
                                      "/examples/" + example));
  }
  ASSERT_GT(documents.size(), 20u);
  TempDir dir;
  const zemc_fuzz::Mode modes[] = {zemc_fuzz::Mode::kProject,
                                   zemc_fuzz::Mode::kVirtualProject,
                                   zemc_fuzz::Mode::kPackage};
  for (size_t d = 0; d < documents.size(); ++d) {
    EXPECT_EQ("", zemc_fuzz::CompareScanners(documents[d])) << "document " << d;
    for (zemc_fuzz::Mode mode : modes) {
      for (uint32_t at : {0u, 1u, 7u, 40u, 300u}) {
        for (bool write : {false, true}) {
          zemc_fuzz::Input input{mode, {}, documents[d]};
          (write ? input.faults.failWriteAt : input.faults.failAllocationAt) =
              at;
          EXPECT_EQ("", zemc_fuzz::Check(input, dir.path()))
              << "document " << d << ", mode " << static_cast<int>(mode)
              << (write ? ", write " : ", allocation ") << at;
        }
      }
    }
  }
}

// Short texts made of the pieces that matter to the scanner, drawn by a
// fixed generator: tags cut short, names inside names, '<' where a name
// goes on, quotes, blanks and byte 0, wherever they fall.
TEST(FuzzRegressions, ScannerAgreesWithItsModelOnShortTexts) {
  const std::string pieces[] = {
      "<Name", "</Name", "<Na", "</Na", "<N", "</N", "<Nodes", "<Node",
      "</Node", ">", "/>", "/", "<", " ", "\t", "\"", "=", "a=\"x\"",
      "x", "e", "m", "<!", "<?", "<1", std::string(1, '\0'), "Name", "<Id>",
      "</Id >", "<Total/>", "<Arg", "\xB2\xE2"};
  uint32_t state = 12345;
  auto draw = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (uint32_t n = 1 + draw(60); n > 0; --n) {
      text += pieces[draw(std::size(pieces))];
    }
    EXPECT_EQ("", zemc_fuzz::CompareScanners(text))
        << testing::PrintToString(text);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zemc_test
