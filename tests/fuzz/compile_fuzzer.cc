// libFuzzer target: the whole compile, in process, on arbitrary bytes (see
// fuzz_input.h for how an input chooses the mode and a fault), the element
// scanner against its byte-at-a-time model (scanner_model.h), and the
// lookups through the element index against the scanner (index_model.h).
// Besides the sanitizers' findings, a broken promise of the verdict or a
// difference from the model aborts the run, so the fuzzer keeps the input
// as a crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/index_model.h"
#include "fuzz/scanner_model.h"

namespace {

constexpr size_t kModelledBytes = 4096;
constexpr size_t kIndexedLooks = 256;  // elements looked into per input

std::string* scratch = nullptr;

void RemoveScratch() {
  if (scratch == nullptr) return;
  for (const char* name : {"/source.xml", "/out.py", "/whole.py"}) {
    unlink((*scratch + name).c_str());
  }
  rmdir(scratch->c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/zemc-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("compile_fuzzer: mkdtemp");
    std::abort();
  }
  scratch = new std::string(pattern);
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zemc_fuzz::Input input = zemc_fuzz::Decode(data, size);
  std::string broken = zemc_fuzz::Check(input, *scratch);
  // The model scans a byte at a time over many ranges; small documents
  // reach every path of the scanner and keep the fuzzer quick.
  if (broken.empty() && input.document.size() <= kModelledBytes) {
    broken = zemc_fuzz::CompareScanners(input.document);
  }
  if (broken.empty() && input.document.size() <= kModelledBytes) {
    broken = zemc_fuzz::CompareIndexedLookups(input.document, kIndexedLooks);
  }
  if (!broken.empty()) {
    std::fprintf(stderr, "compile_fuzzer: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
