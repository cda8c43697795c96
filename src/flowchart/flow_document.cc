#include "flowchart/flow_document.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

#include "base/source_encoding.h"
#include "model/document_order.h"
#include "pipeline/document_kinds.h"
#include "pipeline/document_session.h"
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

// The name of the document's first element, past a byte-order mark and
// the declaration, processing instructions, comments and DOCTYPE before
// it; "" when anything else comes first. The readers' own lookups cannot
// tell: they find an element written inside a comment as well.
std::string RootName(const SourceBuffer& source) {
  const std::string_view text(source.text, source.length);
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (;;) {
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos || text[at] != '<' ||
        at + 1 >= text.size()) {
      return "";
    }
    size_t after = std::string_view::npos;
    if (text[at + 1] == '?') {
      after = text.find("?>", at + 2);
      if (after != std::string_view::npos) after += 2;
    } else if (text.compare(at, 4, "<!--") == 0) {
      after = text.find("-->", at + 4);
      if (after != std::string_view::npos) after += 3;
    } else if (text[at + 1] == '!') {
      // A DOCTYPE's internal subset holds '>' of its own, inside brackets.
      int depth = 0;
      for (size_t i = at + 2; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']') --depth;
        if (text[i] == '>' && depth <= 0) {
          after = i + 1;
          break;
        }
      }
    } else {
      const size_t end = text.find_first_of(" \t\r\n/>", at + 1);
      return std::string(text.substr(at + 1, end == std::string_view::npos
                                                  ? std::string_view::npos
                                                  : end - at - 1));
    }
    if (after == std::string_view::npos) return "";
    at = after;
  }
}

// The root element says which reader takes the document. When it is
// neither kind's, the reader whose root lookup finds its element first
// takes it, as zemc would in that reader's mode; anything else is read as
// a project, whose reader reports what is wrong.
bool IsPackageDocument(const char* path) {
  SourceBuffer source = {};
  source.size = sizeof source;
  if (LoadSource(&source, path) != 0) return false;
  const std::string root = RootName(source);
  uint32_t package = 0;
  uint32_t project = 0;
  const bool isPackage =
      root == "Package" ||
      (root != "Project" && RootOffset(source, "Package", &package) &&
       (!RootOffset(source, "Project", &project) || package < project));
  ReleaseSource(&source);
  return isPackage;
}

// The compiler's lines go to memory, so that a document read well prints
// nothing; a failure passes them on without the progress lines.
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

  void PassFailureLines(FILE* errors) {
    if (stream_ == nullptr) return;
    std::fflush(stream_);
    std::string text(text_, size_);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(start, 5, "ZEMC:") != 0) {
        std::fwrite(text.data() + start, 1, end - start, errors);
      }
      start = end;
    }
  }

 private:
  char* text_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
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
}
void AddModel(const Package& package, FlowDocument* document) {
  AddPackage(package, document);
}

template <class Kind>
bool Read(const char* path, bool virtualMode, FILE* errors,
          FlowDocument* document) {
  MessageBuffer messages;
  DocumentSession<Kind> session(messages.stream());
  DocumentSettings settings;
  settings.virtualMode = virtualMode;
  if (session.Read(path, settings) == nullptr) {
    messages.PassFailureLines(errors);
    return false;
  }
  AddModel(*session.model, document);
  PlaceFindings(
      Kind::Check(*session.model, virtualMode),
      [&](uint32_t offset) { return session.diag.Locate(offset); }, document);
  return true;
}

}  // namespace

bool ReadFlowDocument(const char* path, bool virtualMode, FILE* errors,
                      FlowDocument* document) {
  *document = FlowDocument();
  return IsPackageDocument(path)
             ? Read<PackageDocument>(path, false, errors, document)
             : Read<ProjectDocument>(path, virtualMode, errors, document);
}

void PlaceFindings(const std::vector<Finding>& findings,
                   const std::function<SourcePosition(uint32_t)>& locate,
                   FlowDocument* document) {
  document->findings.assign(document->diagrams.size(), {});
  std::map<const void*, size_t> diagramOf;
  for (size_t i = 0; i < document->diagrams.size(); ++i) {
    diagramOf[document->diagrams[i].owner] = i;
  }
  for (const Finding& finding : findings) {
    FindingLine line;
    line.code = finding.code;
    const SourcePosition at = locate(finding.offset);
    line.line = at.line;
    line.column = at.column;
    line.text = Utf8FromGbk(finding.text.data(), finding.text.size());
    auto owner = diagramOf.find(finding.owner);
    if (finding.owner != nullptr && owner != diagramOf.end()) {
      document->findings[owner->second].push_back(std::move(line));
    } else {
      document->documentFindings.push_back(std::move(line));
    }
  }
}

}  // namespace zemc
