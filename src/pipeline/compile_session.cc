/*
 * Runs an ordinary compile for its by-products (model, findings, messages, line map) while the
 * script goes to a throwaway path. Run lets IsPackageDocument pick the kind, then fills either the
 * project or the package session, never both, with messages recorded in the object it returns. The
 * accessors ask whichever is set and fall back to null, an empty list or {0, 0} when neither is.
 */
#include "pipeline/compile_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "base/source_buffer.h"
#include "pipeline/compile.h"
#include "pipeline/document_kinds.h"
#include "read/root_element.h"

namespace zemc {
namespace {

// The offset of the root element's start tag when it has this name.
bool RootOffset(const SourceBuffer& source, const char* name,
                uint32_t* offset) {
  XmlElement root = EmptyElement();
  if (FindRootElement(&source, &root, name) != 0) return false;
  *offset = root.startTagOffset;
  return true;
}

// Where the compile writes the script nobody reads: /dev/null, or where
// that is no device, a temporary file removed again; "" when there is
// neither.
class ThrowawayScript {
 public:
  ThrowawayScript() {
    struct stat null = {};
    if (stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode)) {
      path_ = "/dev/null";
      return;
    }
    const char* directory = std::getenv("TMPDIR");
    path_ = std::string(directory != nullptr && directory[0] != '\0'
                            ? directory
                            : "/tmp") +
            "/zemc-script-XXXXXX";
    // mkstemp creates the file and replaces the X's inside path_ itself, so path_ then holds the
    // real name.
    const int file = mkstemp(&path_[0]);
    if (file < 0) {
      path_.clear();
      return;
    }
    close(file);
    temporary_ = true;
  }
  // The flag is set only once mkstemp has made a file, so /dev/null is never unlinked. In Run the
  // object is a local, which keeps the file until the compile is over.
  ~ThrowawayScript() {
    if (temporary_) unlink(path_.c_str());
  }
  ThrowawayScript(const ThrowawayScript&) = delete;
  ThrowawayScript& operator=(const ThrowawayScript&) = delete;
  const char* path() const { return path_.c_str(); }
  bool usable() const { return !path_.empty(); }

 private:
  std::string path_;
  bool temporary_ = false;
};

template <class Kind>
std::unique_ptr<DocumentSession<Kind>> CompileIn(
    const CompileRequest& request, const ThrowawayScript& script,
    DiagnosticConsumer& consumer, ScriptLines* lines, bool* compiled) {
  auto session = std::make_unique<DocumentSession<Kind>>(consumer);
  CompileSettings settings;
  settings.sourcePath = request.path.c_str();
  settings.destinationPath = script.path();
  settings.document = request.document;
  settings.document.userCodePlaces = request.mapScript;
  // A missing or disabled policy becomes `all`, because Compile runs the flow checks only under an
  // enabled policy and the findings would otherwise stay empty.
  if (request.warnings != nullptr && request.warnings->enabled()) {
    settings.warnings = *request.warnings;
  } else {
    settings.warnings.Apply("all", nullptr);
  }
  settings.lines = request.mapScript ? lines : nullptr;
  *compiled = Compile(*session, settings);
  return session;
}

const std::vector<Finding> kNoFindings;

}  // namespace

std::unique_ptr<CompileSession> CompileSession::Run(
    const CompileRequest& request) {
  std::unique_ptr<CompileSession> session(new CompileSession());
  session->path_ = request.path;
  // A compile that cannot write would look like a refusal of the writers.
  const ThrowawayScript script;
  if (!script.usable()) {
    session->scriptless_ = true;
    return session;
  }
  CompileRequest as = request;
  if (IsPackageDocument(as.path.c_str(), as.package)) {
    // The document session passes this setting on to the reader, so it is cleared for a package
    // whatever the request said.
    as.document.virtualMode = false;
    session->package_ = CompileIn<PackageDocument>(
        as, script, session->recording_, &session->lines_,
        &session->compiled_);
  } else {
    session->project_ = CompileIn<ProjectDocument>(
        as, script, session->recording_, &session->lines_,
        &session->compiled_);
  }
  return session;
}

// Defaulted here because destroying the two document sessions needs the complete kinds, which the
// header only declares. Members go in reverse order, so recording_ outlives the sessions that
// report to it.
CompileSession::~CompileSession() = default;

bool CompileSession::isPackage() const { return package_ != nullptr; }

bool CompileSession::read() const {
  return project() != nullptr || package() != nullptr;
}

const Project* CompileSession::project() const {
  return project_ != nullptr ? project_->model : nullptr;
}

const Package* CompileSession::package() const {
  return package_ != nullptr ? package_->model : nullptr;
}

const std::vector<Finding>& CompileSession::findings() const {
  if (project_ != nullptr) return project_->findings;
  if (package_ != nullptr) return package_->findings;
  return kNoFindings;
}

const SourceDocument* CompileSession::document() const {
  if (project_ != nullptr) return &project_->document;
  if (package_ != nullptr) return &package_->document;
  return nullptr;
}

SourcePosition CompileSession::Locate(uint32_t offset) {
  if (project_ != nullptr) return project_->diag.Locate(offset);
  if (package_ != nullptr) return package_->diag.Locate(offset);
  return {0, 0};
}

bool IsPackageDocument(const char* path, bool package) {
  SourceBuffer source = {};
  source.size = sizeof source;
  if (LoadSource(&source, path) != 0) return package;
  const std::string root =
      RootElementName(std::string_view(source.text, source.length));
  uint32_t packageAt = 0;
  uint32_t project = 0;
  // A root named Package or Project settles it, whatever `package` says. With another root and
  // `package` false, a Package found at offset 40 wins over a Project at 90, or over none; if only
  // a Project is found, the answer is false.
  const bool isPackage =
      root == "Package" || (package && root != "Project") ||
      (root != "Project" && RootOffset(source, "Package", &packageAt) &&
       (!RootOffset(source, "Project", &project) || packageAt < project));
  ReleaseSource(&source);
  return isPackage;
}

}  // namespace zemc
