/*
 * Turns the editor's UTF-8 text of one document into a finished compile held as data. Compile
 * checks the root element, has SavedBytes produce the bytes a save would write, then hands them to
 * Run, which compiles them through an in-memory file and keeps the session. TakeMessages last
 * flattens the session's diagnostics into messages_, converting their texts from GBK to UTF-8.
 * Offsets in those messages and in view_ count bytes of the text the session loaded, so they can
 * differ from offsets in the editor's text once a character takes a different number of bytes in
 * each.
 */
#include "lsp/compiled_document.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "base/source_encoding.h"
#include "lsp/memory_file.h"
#include "read/root_element.h"

namespace zemc {
namespace {

}  // namespace

bool SavedBytes(std::string_view text, std::string* bytes, uint32_t* badLine) {
  if (DeclaredCharset(text.data(), static_cast<uint32_t>(text.size())) ==
      SourceCharset::kUtf8) {
    bytes->assign(text);
    return true;
  }
  // Converting to GBK here, before the compile, is what lets an unencodable character be reported
  // by line.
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
  // Each pass converts at most one scratch buffer. E2BIG only means that buffer filled up: iconv
  // has already advanced `in` and `inLeft`, so the next pass resumes there. Any other error stops
  // with `in` at the sequence that could not be converted. Empty text skips the loop and gives
  // empty bytes.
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
  // What iconv left unread starts at the bad character, so the newlines before it give its line:
  // with "a\nb\n" ahead of it there are two, and badLine becomes 3.
  const std::string_view before = text.substr(0, text.size() - inLeft);
  *badLine = 1;
  for (char c : before) *badLine += c == '\n' ? 1 : 0;
  return false;
}

namespace {

// Leaves `offset` at kNoOffset and `severity` at its default kError, so the message is placed by
// its line alone.
CompileMessage LineMessage(Msg id, CompilerKind kind, uint32_t line) {
  CompileMessage message;
  message.code = "CODE=" + std::to_string(diag::CodeOf(id, kind));
  message.text = diag::FormatTextOf(&diag::SpecOf(id), line);
  message.line = line;
  return message;
}

// The prefix follows the severity of the diagnostic itself, so a warning the policy raises to an
// error still shows its "W" code.
std::string CodeOf(const Diagnostic& message) {
  if (message.code == 0) return "";
  if (message.severity == Severity::kWarning) {
    return "W" + std::to_string(message.code);
  }
  return "CODE=" + std::to_string(message.code);
}

}  // namespace

// The view points into the session's own text and is valid only while this CompiledDocument lives.
std::string_view CompiledDocument::text() const {
  const SourceDocument* document =
      session_ != nullptr ? session_->document() : nullptr;
  if (document == nullptr || document->source.text == nullptr) return {};
  return std::string_view(document->source.text, document->source.length);
}

void CompiledDocument::Run(const std::string& bytes, bool package,
                           const Settings& settings) {
  // The request carries only the path of this in-memory file, so `file` has to stay alive until
  // CompileSession::Run returns.
  MemoryFile file(bytes);
  CompileRequest request;
  request.path = file.path();
  request.package = package;
  request.document.virtualMode = settings.virtualMode;
  request.document.flavour =
      settings.python3 ? ScriptFlavour::kPython3 : ScriptFlavour::kPython2;
  // A word zemc refuses is named once by the server; the document is then
  // checked with every warning on.
  WarningPolicy warnings;
  std::string_view refused;
  if (warnings.Apply(settings.warnings, &refused)) request.warnings = &warnings;
  session_ = CompileSession::Run(request);
  const SourceDocument* document = session_->document();
  // Without a model or a loaded text the view stays empty, so callers test for that before looking
  // up an entry.
  if (read() && document != nullptr && document->source.text != nullptr) {
    view_.Build(document->source.text, document->source.length);
  }
  TakeMessages(warnings);
}

// Each warning on its own; each chain of failures as one message at the
// element it is placed at, with its innermost text, and every line of the
// chain as zemc prints it.
void CompiledDocument::TakeMessages(const WarningPolicy& warnings) {
  // Zero stands for "no chain": a failure whose chain is 0 never joins an earlier message. Three
  // failures numbered 5, 5, 5 become one message with three chain lines, while 5, 6 become two
  // messages.
  uint32_t openChain = 0;
  for (const Diagnostic& message : session_->messages()) {
    if (message.severity == Severity::kProgress) continue;
    if (message.severity == Severity::kWarning) {
      CompileMessage warning;
      warning.severity =
          warnings.VerdictOf(message.code) == WarningPolicy::Verdict::kError
              ? CompileMessage::Severity::kError
              : CompileMessage::Severity::kWarning;
      warning.code = CodeOf(message);
      warning.text = Utf8FromGbk(message.text.c_str());
      warning.offset = message.begin;
      messages_.push_back(std::move(warning));
      continue;
    }
    if (message.chain != 0 && message.chain == openChain &&
        !messages_.empty()) {
      CompileMessage& chain = messages_.back();
      // zemc places a chain at the line that names its element, which a
      // bare line may come before.
      if (message.placesChain) {
        chain.offset = message.begin;
        chain.text = Utf8FromGbk(message.text.c_str());
        chain.code = CodeOf(message);
      }
      chain.chain.push_back(Utf8FromGbk(LineOf(message).c_str()));
      continue;
    }
    openChain = message.chain;
    CompileMessage error;
    error.code = CodeOf(message);
    error.text = Utf8FromGbk(message.text.c_str());
    error.chain.push_back(Utf8FromGbk(LineOf(message).c_str()));
    // When the first line of a chain has no place, the offset stays kNoOffset until a later line
    // that places the chain fills it in.
    if (message.placesChain || message.begin != Diagnostic::kNoOffset) {
      error.offset = message.begin;
    }
    messages_.push_back(std::move(error));
  }
}

bool CompiledDocument::read() const {
  return project() != nullptr || package() != nullptr;
}

std::unique_ptr<CompiledDocument> CompiledDocument::Compile(
    std::string_view utf8Text, const Settings& settings) {
  // The root decides both whether to compile at all and which kind of compile to request. Null is
  // kept for other roots; a Project or Package that fails to compile still gives an object, with
  // its messages.
  const std::string root = RootElementName(utf8Text);
  if (root != "Project" && root != "Package") return nullptr;
  auto compiled = std::make_unique<CompiledDocument>();
  const bool package = root == "Package";
  std::string bytes;
  uint32_t badLine = 0;
  // Nothing is compiled in this case: session_ stays null, so project() and package() are null,
  // text() is empty, and the one line message is all the result holds.
  if (!SavedBytes(utf8Text, &bytes, &badLine)) {
    compiled->messages_.push_back(LineMessage(
        Msg::kSourceBeyondGbk,
        package ? CompilerKind::kPackage : CompilerKind::kProject, badLine));
    return compiled;
  }
  compiled->Run(bytes, package, settings);
  return compiled;
}

}  // namespace zemc
