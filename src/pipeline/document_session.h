// One document read into its model: what a compile and the tools that
// only read a document share. The session owns the diagnostics, the loaded
// text, the pool the model lives in and the findings of the flow checks,
// so the model lives as long as it.
#ifndef ZEMC_PIPELINE_DOCUMENT_SESSION_H_
#define ZEMC_PIPELINE_DOCUMENT_SESSION_H_

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/block_pool.h"
#include "base/script_flavour.h"
#include "diag/diagnostics.h"
#include "checks/flow_checks.h"
#include "read/reader_context.h"
#include "read/source_document.h"

namespace zemc {

// Faults a test can inject into one compile; all zero in a normal run.
struct FaultPlan {
  uint32_t failAllocationAt = 0;  // the n-th pool allocation fails
  uint32_t failWriteAt = 0;       // the n-th script write fails
};

// What changes how a document is read and what its script says.
struct DocumentSettings {
  bool virtualMode = false;                         // projects only
  ScriptFlavour flavour = ScriptFlavour::kPython2;  // decides the keywords
  // Keep where each text of the user's Python (each Arg, each debug Code)
  // stands, for a tool that maps it back to the document.
  bool userCodePlaces = false;
};

template <class Kind>
class DocumentSession {
 public:
  using Model = typename Kind::Model;

  // Lines go to `messages` (null prints nothing).
  explicit DocumentSession(FILE* messages, FaultPlan faults = {})
      : diag(messages, Kind::kCompiler) {
    pool.FailAllocationAt(faults.failAllocationAt);
  }
  // Messages go to `consumer`, which must outlive the session.
  explicit DocumentSession(DiagnosticConsumer& consumer, FaultPlan faults = {})
      : diag(consumer, Kind::kCompiler) {
    pool.FailAllocationAt(faults.failAllocationAt);
  }
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  // Loads the document and reads its model; null after the failure's
  // lines, with the text given back.
  Model* Read(const char* path, const DocumentSettings& settings) {
    if (document.Load(path, diag) != 0) {
      diag.Report<Kind::kLoadFailed>();
      document.Release();
      return nullptr;
    }
    ReaderContext ctx(document, diag, pool, settings.flavour,
                      settings.virtualMode);
    ctx.userCodePlaces = settings.userCodePlaces;
    Model* read = nullptr;
    const bool whole = Kind::Read(ctx, &read);
    // Only the readers look elements up.
    document.elements.Clear();
    if (!whole) {
      diag.Report<Kind::kReadFailed>();
      document.Release();
      return nullptr;
    }
    return model = read;
  }

  Diagnostics diag;
  SourceDocument document;
  BlockPool pool;
  Model* model = nullptr;
  // What the checks of -w found, once they ran: every finding, those the
  // warning policy leaves off too, in document order.
  std::vector<Finding> findings;
  bool checked = false;
};

}  // namespace zemc

#endif  // ZEMC_PIPELINE_DOCUMENT_SESSION_H_
