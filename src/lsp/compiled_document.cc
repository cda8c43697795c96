#include "lsp/compiled_document.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "base/source_encoding.h"
#include "flow/user_code_checks.h"
#include "lsp/memory_file.h"
#include "pipeline/compile.h"
#include "read/root_element.h"

namespace zemc {
namespace {

// The text as a save in the document's own character set writes it: as
// it is where the document says UTF-8, else GBK. False, with the line (from
// 1) of the first character GBK cannot hold, when there is one.
bool SavedBytes(std::string_view text, std::string* bytes, uint32_t* badLine) {
  if (DeclaredCharset(text.data(), static_cast<uint32_t>(text.size())) ==
      SourceCharset::kUtf8) {
    bytes->assign(text);
    return true;
  }
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    bytes->assign(text);
    return true;
  }
  bytes->clear();
  bytes->reserve(text.size());
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char scratch[4096];
  bool whole = true;
  while (inLeft > 0) {
    char* out = scratch;
    size_t outLeft = sizeof scratch;
    const size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    bytes->append(scratch, out - scratch);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    whole = false;
    break;
  }
  iconv_close(cd);
  if (whole) return true;
  const std::string_view before = text.substr(0, text.size() - inLeft);
  *badLine = 1;
  for (char c : before) *badLine += c == '\n' ? 1 : 0;
  return false;
}

CompileMessage LineMessage(Msg id, CompilerKind kind, uint32_t line) {
  CompileMessage message;
  message.code = "CODE=" + std::to_string(diag::CodeOf(id, kind));
  message.text = diag::FormatTextOf(&diag::SpecOf(id), line);
  message.line = line;
  return message;
}

}  // namespace

std::string_view CompiledDocument::text() const {
  const SourceBuffer* source = nullptr;
  if (project_ != nullptr) source = &project_->document.source;
  if (package_ != nullptr) source = &package_->document.source;
  if (source == nullptr || source->text == nullptr) return {};
  return std::string_view(source->text, source->length);
}

template <class Kind>
void CompiledDocument::CompileIn(DocumentSession<Kind>& session,
                                 const std::string& bytes,
                                 const Settings& settings) {
  MemoryFile file(bytes);
  CompileSettings compile;
  compile.sourcePath = file.path().c_str();
  compile.destinationPath = "/dev/null";
  compile.document.virtualMode = settings.virtualMode;
  compile.document.flavour =
      settings.python3 ? ScriptFlavour::kPython3 : ScriptFlavour::kPython2;
  std::string_view refused;
  if (!compile.warnings.Apply(settings.warnings, &refused)) {
    // The server names a refused word once; the document is still checked.
    compile.warnings = WarningPolicy();
    compile.warnings.Apply("all", &refused);
  }
  zemc::Compile(session, compile);
  if (session.model == nullptr) return;
  const SourceBuffer& source = session.document.source;
  if (source.text != nullptr) view_.Build(source.text, source.length);
  // Until the compile hands its messages over as data, the findings are
  // taken from the checks themselves.
  std::vector<Finding> findings =
      Kind::Check(*session.model, compile.document.virtualMode);
  if (settings.python3) {
    findings = MergeFindings(std::move(findings),
                             Kind::CheckUserCode(*session.model));
  }
  for (const Finding& finding : findings) {
    const WarningPolicy::Verdict verdict =
        compile.warnings.VerdictOf(finding.code);
    if (verdict == WarningPolicy::Verdict::kOff) continue;
    CompileMessage message;
    message.severity = verdict == WarningPolicy::Verdict::kError
                           ? CompileMessage::Severity::kError
                           : CompileMessage::Severity::kWarning;
    message.code = "W" + std::to_string(finding.code);
    message.text = Utf8FromGbk(finding.text.c_str());
    message.offset = finding.offset;
    messages_.push_back(std::move(message));
  }
}

std::unique_ptr<CompiledDocument> CompiledDocument::Compile(
    std::string_view utf8Text, const Settings& settings) {
  const std::string root = RootElementName(utf8Text);
  if (root != "Project" && root != "Package") return nullptr;
  auto compiled = std::make_unique<CompiledDocument>();
  const bool package = root == "Package";
  const CompilerKind kind =
      package ? CompilerKind::kPackage : CompilerKind::kProject;
  std::string bytes;
  uint32_t badLine = 0;
  if (!SavedBytes(utf8Text, &bytes, &badLine)) {
    compiled->messages_.push_back(
        LineMessage(Msg::kSourceBeyondGbk, kind, badLine));
    return compiled;
  }
  if (package) {
    compiled->package_ =
        std::make_unique<DocumentSession<PackageDocument>>(nullptr);
    compiled->CompileIn(*compiled->package_, bytes, settings);
  } else {
    compiled->project_ =
        std::make_unique<DocumentSession<ProjectDocument>>(nullptr);
    compiled->CompileIn(*compiled->project_, bytes, settings);
  }
  return compiled;
}

}  // namespace zemc
