#include "pipeline/compile.h"

#include <utility>
#include <vector>

#include "base/script_stream.h"
#include "checks/flow_report.h"
#include "pipeline/document_kinds.h"
#include "script/writer_context.h"

namespace zemc {
namespace {

// The findings of -w: the flow checks, and with -p3 what the user's own
// Python holds that Python 3 would not take as 2.7 does.
template <class Kind>
std::vector<Finding> FindingsOf(const typename Kind::Model& model,
                                const DocumentSettings& settings) {
  std::vector<Finding> findings = Kind::Check(model, settings.virtualMode);
  if (settings.flavour != ScriptFlavour::kPython3) return findings;
  return MergeFindings(std::move(findings), Kind::CheckUserCode(model));
}

// Between reading and writing: the checks of -w, kept in the session, and
// the import names, which are always checked. False after printing the
// failure.
template <class Kind>
bool CheckModel(DocumentSession<Kind>& session,
                const CompileSettings& settings) {
  Diagnostics& diag = session.diag;
  const typename Kind::Model& model = *session.model;
  if (diag.warningPolicy.enabled()) {
    session.findings = FindingsOf<Kind>(model, settings.document);
    session.checked = true;
    if (!ReportFindings(diag, session.findings)) return false;
  }
  ImportClash clash;
  if (!FindImportClash(model, &clash)) return true;
  ReportImportClash(diag, clash);
  diag.Report<Msg::kBuildScriptFailed>();
  return false;
}

// Bytes still buffered reach the file only when it is closed: a script
// whose last bytes were lost is a failed compile, not a success.
template <class Kind>
bool WriteScript(DocumentSession<Kind>& session,
                 const CompileSettings& settings, FaultPlan faults) {
  ScriptStream stream;
  stream.SetFlavour(settings.document.flavour);
  stream.FailWriteAt(faults.failWriteAt);
  stream.MapLines(settings.lines);
  if (stream.Open(settings.destinationPath) < 0) return false;
  WriterContext ctx{session.diag, stream, session.pool};
  const int written =
      Kind::Write(ctx, *session.model, settings.document.virtualMode);
  const bool closed = stream.Close();
  return written != 0 && closed;
}

template <class Kind>
bool CompileIn(DocumentSession<Kind>& session, const CompileSettings& settings,
               FaultPlan faults) {
  Diagnostics& diag = session.diag;
  diag.warningPolicy = settings.warnings;
  if (session.Read(settings.sourcePath, settings.document) == nullptr) {
    return false;
  }
  if (!CheckModel(session, settings)) return false;
  // Without flow checks nothing locates an element once the model stands:
  // the text's pages, given back before the script takes its own, are
  // reused for them instead of fresh ones.
  if (!diag.locating()) session.document.Release();
  // The model stands whole here, so any refusal is the writers'; a script
  // written without that memory is not the script of the document.
  if (!WriteScript(session, settings, faults) || session.pool.refused != 0) {
    diag.Report<Msg::kBuildScriptFailed>();
    return false;
  }
  return true;
}

}  // namespace

bool Compile(DocumentSession<ProjectDocument>& session,
             const CompileSettings& settings, FaultPlan faults) {
  return CompileIn(session, settings, faults);
}

bool Compile(DocumentSession<PackageDocument>& session,
             const CompileSettings& settings, FaultPlan faults) {
  return CompileIn(session, settings, faults);
}

bool CompileProject(const CompileSettings& settings, FILE* messages,
                    FaultPlan faults) {
  DocumentSession<ProjectDocument> session(messages, faults);
  return Compile(session, settings, faults);
}

bool CompilePackage(const CompileSettings& settings, FILE* messages,
                    FaultPlan faults) {
  DocumentSession<PackageDocument> session(messages, faults);
  return Compile(session, settings, faults);
}

}  // namespace zemc
