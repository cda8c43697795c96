// libFuzzer target: the readers of files that one tool writes and anyone
// may have edited since, on arbitrary bytes. The first byte chooses: even,
// zemflow's coverage reader painting the bank example; odd, zembuild's
// state file. Besides the sanitizers' findings, a broken promise aborts
// the run, so the fuzzer keeps the input as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "flowchart/coverage_paint.h"
#include "flowchart/flow_document.h"
#include "workspace/build_state.h"

namespace {

const zemc::FlowDocument* bank = nullptr;

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "file_reader_fuzzer: %s\n", what.c_str());
  std::abort();
}

// A coverage file is painted or refused with a reason; never half of
// each.
void CheckCoverage(const std::string& text) {
  zemc::FlowDocument document = *bank;
  std::string error;
  const bool painted =
      zemc::PaintCoverageText(text, "c.json", "zbank.xml", &document, &error);
  if (!painted && error.empty()) Broken("a coverage file refused unsaid");
  if (painted && !error.empty())
    Broken("a coverage file painted with an error");
}

// The records replayed from a state file come back the same from the file
// a rewrite makes of them, which is itself a fixed point.
void CheckState(const std::string& text) {
  zemc::ScriptRecords records;
  if (!zemc::ReplayState(text, &records)) return;
  const std::string compact = zemc::CompactState(records);
  zemc::ScriptRecords again;
  if (!zemc::ReplayState(compact, &again)) Broken("a rewrite is no state file");
  if (again.size() != records.size()) Broken("a rewrite lost records");
  for (const auto& [script, record] : records) {
    const auto found = again.find(script);
    if (found == again.end() || !(found->second == record)) {
      Broken("a rewrite changed the record of " + script);
    }
  }
  if (zemc::CompactState(again) != compact) {
    Broken("a rewrite is no fixed point");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto* document = new zemc::FlowDocument();
  zemc::FlowReading reading;
  if (!zemc::ReadFlowDocument(ZEMC_SOURCE_DIR "/examples/zbank.xml", reading,
                              stderr, document)) {
    Broken("cannot read the bank example");
  }
  bank = document;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckCoverage(text);
  } else {
    CheckState(text);
  }
  return 0;
}
