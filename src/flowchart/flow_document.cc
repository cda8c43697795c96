#include "flowchart/flow_document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "base/source_encoding.h"
#include "flowchart/flow_json.h"
#include "flowchart/flow_text.h"
#include "model/document_order.h"
#include "pipeline/compile.h"
#include "pipeline/document_kinds.h"
#include "pipeline/document_session.h"
#include "read/root_element.h"
#include "xml/navigation.h"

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

// The root element says which reader takes the document. When it is
// neither kind's, the reader whose root lookup finds its element first
// takes it, as zemc would in that reader's mode; anything else is read as
// a project, whose reader reports what is wrong, unless `package` asks for
// a package.
bool IsPackageDocument(const char* path, bool package) {
  SourceBuffer source = {};
  source.size = sizeof source;
  if (LoadSource(&source, path) != 0) return package;
  const std::string root =
      RootElementName(std::string_view(source.text, source.length));
  uint32_t packageAt = 0;
  uint32_t project = 0;
  const bool isPackage =
      root == "Package" || (package && root != "Project") ||
      (root != "Project" && RootOffset(source, "Package", &packageAt) &&
       (!RootOffset(source, "Project", &project) || packageAt < project));
  ReleaseSource(&source);
  return isPackage;
}

// The compiler's lines go to memory, to be sorted before anything is
// printed.
class MessageBuffer {
 public:
  MessageBuffer() : stream_(open_memstream(&text_, &size_)) {}
  ~MessageBuffer() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(text_);
  }
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;
  FILE* stream() const { return stream_ != nullptr ? stream_ : stderr; }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    if (stream_ == nullptr) return lines;
    std::fflush(stream_);
    const std::string_view text(text_, size_);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      end = end == std::string_view::npos ? text.size() : end + 1;
      lines.emplace_back(text.substr(start, end - start));
      start = end;
    }
    return lines;
  }

 private:
  char* text_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
};

bool IsProgress(const std::string& line) {
  return line.compare(0, 5, "ZEMC:") == 0;
}

// A line of the form "<path>:<line>:<column>: <kind>: <text>" that a
// compile of `path` prints with the flow checks on; the kind is "error" or
// "warning".
bool ParseLocated(const std::string& line, const std::string& path,
                  const char* kind, ErrorChain* at) {
  if (line.compare(0, path.size(), path) != 0) return false;
  size_t i = path.size();
  uint32_t numbers[2] = {0, 0};
  for (uint32_t& number : numbers) {
    if (i >= line.size() || line[i] != ':') return false;
    const size_t digits = ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' &&
           number < UINT32_MAX / 10) {
      number = number * 10 + static_cast<uint32_t>(line[i++] - '0');
    }
    if (i == digits) return false;
  }
  const std::string rest = std::string(": ") + kind + ": ";
  if (line.compare(i, rest.size(), rest) != 0) return false;
  at->line = numbers[0];
  at->column = numbers[1];
  return true;
}

// Splits the error lines of a compile into chains. A chain starts at its
// located line, or at its first line where it is located at no element;
// a bare line, printed before the located one, belongs to the chain after
// it. Progress lines and warnings end a chain. What is left goes to
// `errors` as zemc printed it; the chains keep it as UTF-8, without the
// located line, whose text its next line repeats.
std::vector<ErrorChain> ErrorChains(const std::vector<std::string>& lines,
                                    const std::string& path, FILE* errors) {
  std::vector<ErrorChain> chains;
  bool open = false;
  bool hasErrorLine = false;
  ErrorChain located;
  for (const std::string& line : lines) {
    if (IsProgress(line) || ParseLocated(line, path, "warning", &located)) {
      open = false;
      continue;
    }
    std::fwrite(line.data(), 1, line.size(), errors);
    const bool isLocated = ParseLocated(line, path, "error", &located);
    const bool placed = open && chains.back().line != 0;
    if (!open || (isLocated && (placed || hasErrorLine))) {
      chains.emplace_back();
      open = true;
      hasErrorLine = false;
    }
    if (isLocated) {
      chains.back().line = located.line;
      chains.back().column = located.column;
      continue;
    }
    hasErrorLine = hasErrorLine || line.compare(0, 6, "ERROR:") == 0;
    std::string text = Utf8FromGbk(line.data(), line.size());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    chains.back().lines.push_back(std::move(text));
  }
  return chains;
}

// A document that cannot be read gets the chain zemc prints for it
// without -w: no progress lines, and no places, which only -w adds.
void PassFailureLines(const std::vector<std::string>& lines,
                      const std::string& path, FILE* errors) {
  ErrorChain located;
  for (const std::string& line : lines) {
    if (IsProgress(line) || ParseLocated(line, path, "error", &located)) {
      continue;
    }
    std::fwrite(line.data(), 1, line.size(), errors);
  }
}

// Where the compile writes the script nobody reads: /dev/null, or where
// that is no device, a temporary file removed again; "" when there is
// neither, since a compile that cannot write would look like a refusal.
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
            "/zemflow-script-XXXXXX";
    const int file = mkstemp(&path_[0]);
    if (file < 0) {
      path_.clear();
      return;
    }
    close(file);
    temporary_ = true;
  }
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

void AddProject(const Project& project, FlowDocument* document) {
  document->kind = DocumentKind::kProject;
  if (project.Head != nullptr) {
    document->name = Utf8FromGbk(project.Head->Name);
    document->description = Utf8FromGbk(project.Head->Desp);
    document->author = Utf8FromGbk(project.Head->Author);
    document->created = Utf8FromGbk(project.Head->CreateDate);
    document->modified = Utf8FromGbk(project.Head->ModifyDate);
  }
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    DiagramGroup group;
    group.name = Utf8FromGbk(segment->Name);
    group.description = Utf8FromGbk(segment->Desp);
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      const auto number = static_cast<uint32_t>(document->diagrams.size() + 1);
      document->diagrams.push_back(BuildTradeDiagram(*trade, number));
      group.diagrams.push_back(document->diagrams.size() - 1);
    }
    document->groups.push_back(std::move(group));
  }
}

void AddPackage(const Package& package, FlowDocument* document) {
  document->kind = DocumentKind::kPackage;
  document->name = Utf8FromGbk(package.Name);
  document->description = Utf8FromGbk(package.Desp);
  DiagramGroup group;
  for (const Component* component :
       InDocumentOrder<Component>(package.Components, package.Count)) {
    const auto number = static_cast<uint32_t>(document->diagrams.size() + 1);
    document->diagrams.push_back(BuildComponentDiagram(*component, number));
    group.diagrams.push_back(document->diagrams.size() - 1);
  }
  document->groups.push_back(std::move(group));
}

void AddModel(const Project& project, FlowDocument* document) {
  AddProject(project, document);
  const InlineFunctions functions = InlineFunctionsOf(project);
  for (const Diagram& diagram : document->diagrams) {
    document->details.push_back(DiagramDetails(diagram, functions));
  }
}
void AddModel(const Package& package, FlowDocument* document) {
  AddPackage(package, document);
  for (const Diagram& diagram : document->diagrams) {
    document->details.push_back(DiagramDetails(diagram, {}));
  }
}

std::string ModuleOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// What each element drawn as a box or frame is drawn as, by its offset.
std::map<uint32_t, std::pair<size_t*, std::string>> DrawnElements(
    Diagram* diagram) {
  std::map<uint32_t, std::pair<size_t*, std::string>> drawn;
  for (DiagramCluster& cluster : diagram->clusters) {
    if (cluster.step != nullptr) {
      drawn[cluster.step->Offset] = {&cluster.findings, cluster.id};
    }
  }
  for (DiagramBox& box : diagram->boxes) {
    if (box.node != nullptr) {
      drawn[box.node->Offset] = {&box.findings, box.id};
    } else if (box.step != nullptr) {
      drawn[box.step->Offset] = {&box.findings, box.id};
    }
  }
  return drawn;
}

// Where each diagram's element lies, from the '<' of its start tag to past
// its end tag, by the readers' own scan: the errors located inside it are
// about it.
struct Extent {
  SourcePosition from;
  SourcePosition to;
};

bool Before(const SourcePosition& a, const SourcePosition& b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

uint32_t OwnerOffset(const Project&, const void* owner) {
  return static_cast<const Trade*>(owner)->Offset;
}
uint32_t OwnerOffset(const Package&, const void* owner) {
  return static_cast<const Component*>(owner)->Offset;
}
const char* OwnerTag(const Project&) { return "Trade"; }
const char* OwnerTag(const Package&) { return "Component"; }

template <class Kind>
std::vector<Extent> Extents(DocumentSession<Kind>& session,
                            const FlowDocument& document) {
  const SourceBuffer& source = session.document.source;
  const char* tag = OwnerTag(*session.model);
  std::vector<Extent> extents;
  for (const Diagram& diagram : document.diagrams) {
    const uint32_t offset = OwnerOffset(*session.model, diagram.owner);
    XmlElement element = EmptyElement();
    element.valid = 1;
    element.text = source.text + offset;
    element.textLength = offset < source.length ? source.length - offset : 0;
    uint32_t end = source.length;
    if (FindStartTag(&element, tag, std::strlen(tag)) == 1 &&
        FindEndTag(&element) == 1) {
      end = offset + element.endTagOffset + element.endTagLength;
    }
    extents.push_back(
        {session.diag.Locate(offset), session.diag.Locate(end)});
  }
  return extents;
}

void PlaceErrors(std::vector<ErrorChain> chains,
                 const std::vector<Extent>& extents, FlowDocument* document) {
  document->errors.assign(document->diagrams.size(), {});
  for (ErrorChain& chain : chains) {
    const SourcePosition at = {chain.line, chain.column};
    size_t owner = extents.size();
    for (size_t i = 0; chain.line != 0 && i < extents.size(); ++i) {
      if (!Before(at, extents[i].from) && Before(at, extents[i].to)) {
        owner = i;
        break;
      }
    }
    (owner < extents.size() ? document->errors[owner]
                            : document->documentErrors)
        .push_back(std::move(chain));
  }
}

void AddText(const Project& project, FlowDocument* document) {
  document->text = HeadText(project) + ErrorText(document->documentErrors, "");
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    document->groupTexts.push_back(GroupText(*segment));
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      const size_t index = document->texts.size();
      document->texts.push_back(
          DiagramText(*trade, document->errors[index]));
    }
  }
}

void AddText(const Package& package, FlowDocument* document) {
  document->text = HeadText(package) + ErrorText(document->documentErrors, "");
  document->groupTexts.emplace_back();
  for (const Component* component :
       InDocumentOrder<Component>(package.Components, package.Count)) {
    const size_t index = document->texts.size();
    document->texts.push_back(
        DiagramText(*component, document->errors[index]));
  }
}

// The whole compile runs, into a script thrown away, with the flow checks
// on so that every failure names its place: what the reader read past
// and what the writers refuse are as much a part of the picture as the
// findings.
template <class Kind>
bool Read(const char* path, const FlowReading& reading, FILE* errors,
          FlowDocument* document) {
  ThrowawayScript script;
  if (!script.usable()) {
    std::fprintf(errors, "zemflow: no /dev/null and no temporary file for "
                         "the script the compile writes\n");
    return false;
  }
  MessageBuffer messages;
  DocumentSession<Kind> session(messages.stream());
  CompileSettings settings;
  settings.sourcePath = path;
  settings.destinationPath = script.path();
  settings.document.virtualMode = reading.virtualMode;
  settings.warnings.Apply("all", nullptr);
  const bool compiled = Compile(session, settings);
  if (session.model == nullptr) {
    PassFailureLines(messages.Lines(), path, errors);
    return false;
  }
  AddModel(*session.model, document);
  document->module = ModuleOf(path);
  PlaceFindings(
      Kind::Check(*session.model, reading.virtualMode),
      [&](uint32_t offset) { return session.diag.Locate(offset); }, document);
  std::vector<ErrorChain> chains =
      ErrorChains(messages.Lines(), path, errors);
  if (!compiled) {
    if (chains.empty()) chains.emplace_back();
    chains.back().stopsCompile = true;
  }
  PlaceErrors(std::move(chains), Extents(session, *document), document);
  if (reading.text) AddText(*session.model, document);
  if (reading.json) {
    AddModelJson(
        *session.model,
        [&](uint32_t offset) { return session.diag.Locate(offset); }, document);
  }
  return true;
}

}  // namespace

bool ReadFlowDocument(const char* path, const FlowReading& reading,
                      FILE* errors, FlowDocument* document) {
  *document = FlowDocument();
  FlowReading forPackage = reading;
  forPackage.virtualMode = false;
  return IsPackageDocument(path, reading.package)
             ? Read<PackageDocument>(path, forPackage, errors, document)
             : Read<ProjectDocument>(path, reading, errors, document);
}

void PlaceFindings(const std::vector<Finding>& findings,
                   const std::function<SourcePosition(uint32_t)>& locate,
                   FlowDocument* document) {
  document->findings.assign(document->diagrams.size(), {});
  std::map<const void*, size_t> diagramOf;
  for (size_t i = 0; i < document->diagrams.size(); ++i) {
    diagramOf[document->diagrams[i].owner] = i;
  }
  std::vector<std::map<uint32_t, std::pair<size_t*, std::string>>> drawnOf(
      document->diagrams.size());
  for (const Finding& finding : findings) {
    FindingLine line;
    line.code = finding.code;
    const SourcePosition at = locate(finding.offset);
    line.line = at.line;
    line.column = at.column;
    line.text = Utf8FromGbk(finding.text.data(), finding.text.size());
    auto owner = diagramOf.find(finding.owner);
    if (finding.owner != nullptr && owner != diagramOf.end()) {
      auto& drawn = drawnOf[owner->second];
      if (drawn.empty()) {
        drawn = DrawnElements(&document->diagrams[owner->second]);
      }
      const auto element = drawn.find(finding.offset);
      if (element != drawn.end()) {
        ++*element->second.first;
        line.box = element->second.second;
      }
      document->findings[owner->second].push_back(std::move(line));
    } else {
      document->documentFindings.push_back(std::move(line));
    }
  }
}

}  // namespace zemc
