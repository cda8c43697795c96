// A document compiled for a tool that works with what zemc knows of it:
// the loaded text, the model, the findings of the flow checks and every
// message, kept alive together for as long as the tool holds the session.
//
// Usage (zemflow; the language server keeps one per open document):
//
//   CompileRequest request;
//   request.path = "bank.xml";
//   request.document.flavour = ScriptFlavour::kPython3;  // as zemc -p3
//   std::unique_ptr<CompileSession> session = CompileSession::Run(request);
//   if (const Project* project = session->project()) { ... }
//   for (const Diagnostic& message : session->messages()) {
//     SourcePosition at = session->Locate(message.begin);
//   }
//   for (const Finding& finding : session->findings()) { ... }
//
// The compile is zemc's own with `-w all` (every failure placed at its
// element, every finding made once), writing its script nowhere; it
// prints nothing. Pointers the session gives stay valid while it lives.
#ifndef ZEMC_PIPELINE_COMPILE_SESSION_H_
#define ZEMC_PIPELINE_COMPILE_SESSION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/script_lines.h"
#include "diag/diagnostic.h"
#include "checks/flow_checks.h"
#include "model/package.h"
#include "model/project.h"
#include "pipeline/document_session.h"
#include "read/source_document.h"

namespace zemc {

struct ProjectDocument;
struct PackageDocument;

struct CompileRequest {
  std::string path;
  DocumentSettings document;  // virtual mode applies to projects only
  // A document whose root is no Project is read as a Package, and one
  // that cannot be loaded fails as a Package does.
  bool package = false;
  // The -w words the compile runs with, as zemc takes them; null for
  // `-w all`. Every finding is made either way; the words decide which are
  // reported, and which fail the compile.
  const WarningPolicy* warnings = nullptr;
  // Where the script puts each function, and where each text of the
  // user's Python stands: kept for a tool that maps script lines back to
  // the document, at the cost of a pass over the script.
  bool mapScript = false;
};

class CompileSession {
 public:
  // Never null; a document that cannot be read gives a session without a
  // model, whose messages say why.
  static std::unique_ptr<CompileSession> Run(const CompileRequest& request);
  ~CompileSession();
  CompileSession(const CompileSession&) = delete;
  CompileSession& operator=(const CompileSession&) = delete;

  const std::string& path() const { return path_; }
  bool isPackage() const;
  // The model, null unless the document was read whole (and is of that
  // kind).
  const Project* project() const;
  const Package* package() const;
  bool read() const;
  // The script was written whole: zemc would print ZEMC:OK!.
  bool compiled() const { return compiled_; }
  // Nothing was compiled: there is no /dev/null and no temporary file for
  // the script.
  bool scriptless() const { return scriptless_; }
  const std::vector<Diagnostic>& messages() const {
    return recording_.messages();
  }
  // Every finding of the flow checks (and with -p3 of the migration
  // checks) in document order; empty unless the model was read.
  const std::vector<Finding>& findings() const;
  // Where each function of the script stands in it, by its name; empty
  // unless the request asked to map the script.
  const ScriptLines& scriptLines() const { return lines_; }
  // The loaded text (GBK; a document written in UTF-8 is converted); null
  // when nothing was compiled.
  const SourceDocument* document() const;
  // The line and column of an offset into the loaded text, in the bytes of
  // the document as written; {0, 0} when nothing was compiled.
  SourcePosition Locate(uint32_t offset);

 private:
  CompileSession() = default;

  std::string path_;
  RecordingConsumer recording_;
  ScriptLines lines_;
  std::unique_ptr<DocumentSession<ProjectDocument>> project_;
  std::unique_ptr<DocumentSession<PackageDocument>> package_;
  bool compiled_ = false;
  bool scriptless_ = false;
};

// Which reader takes the document at `path`: its root element says, and a
// root of neither kind goes to the reader whose root lookup finds its
// element first, as zemc would in that reader's mode; anything else is
// read as a project, whose reader reports what is wrong, unless `package`
// asks for a package.
bool IsPackageDocument(const char* path, bool package);

}  // namespace zemc

#endif  // ZEMC_PIPELINE_COMPILE_SESSION_H_
