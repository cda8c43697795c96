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

std::string Replay(const std::string& bytes, const TempDir& dir) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  return zemc_fuzz::Check(zemc_fuzz::Decode(data, bytes.size()), dir.path());
}

TEST(FuzzRegressions, SavedFindingsKeepEveryPromise) {
  const std::string root = std::string(ZEMC_SOURCE_DIR) + "/tests/fuzz/regressions";
  for (const std::string& name : FilesIn(root, "README.md")) {
    TempDir dir;
    EXPECT_EQ("", Replay(ReadFileBytes(root + "/" + name), dir)) << name;
  }
}

// Every fixture document in the three modes, plain and with an allocation
// or a script write failing at points spread over the compile: what the
// fuzzer checks of each input holds for the inputs it starts from.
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

}  // namespace
}  // namespace zemc_test
