#include "flowchart/flow_document.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "base/source_encoding.h"
#include "package/package_compiler.h"
#include "project/project_compiler.h"
#include "xml/navigation.h"

namespace zemc {
namespace {

// The `count` members of a list that keeps its newest first, in document
// order.
template <class T>
std::vector<const T*> InDocumentOrder(const T* newest, uint32_t count) {
  std::vector<const T*> members;
  for (uint32_t i = 0; i < count && newest != nullptr; ++i) {
    members.push_back(newest);
    newest = newest->Next;
  }
  std::reverse(members.begin(), members.end());
  return members;
}

template <class T>
std::vector<const T*> InDocumentOrder(const MemberList<T>* list) {
  if (list == nullptr) return {};
  return InDocumentOrder<T>(list->First, list->Count);
}

// The offset of the root element's start tag when it has this name.
bool RootOffset(const SourceBuffer& source, const char* name,
                uint32_t* offset) {
  XmlElement root = EmptyElement();
  if (FindRootElement(&source, &root, name) != 0) return false;
  *offset = root.startTagOffset;
  return true;
}

// A Package document has a Package element before any Project element;
// anything else is read as a project, whose reader reports what is wrong.
bool IsPackageDocument(const char* path) {
  SourceBuffer source = {};
  source.size = sizeof source;
  if (LoadSource(&source, path) != 0) return false;
  uint32_t package = 0;
  uint32_t project = 0;
  const bool isPackage =
      RootOffset(source, "Package", &package) &&
      (!RootOffset(source, "Project", &project) || package < project);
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

bool ReadProject(const char* path, bool virtualMode, FILE* errors,
                 FlowDocument* document) {
  MessageBuffer messages;
  ProjectCompiler compiler(messages.stream());
  if (compiler.Read(path, virtualMode ? 1 : 0) == 0) {
    messages.PassFailureLines(errors);
    return false;
  }
  AddProject(*compiler.project, document);
  PlaceFindings(
      CheckProject(*compiler.project, virtualMode),
      [&](uint32_t offset) { return compiler.Locate(offset); }, document);
  return true;
}

bool ReadPackage(const char* path, FILE* errors, FlowDocument* document) {
  MessageBuffer messages;
  PackageCompiler compiler(messages.stream());
  if (compiler.Read(path) == 0) {
    messages.PassFailureLines(errors);
    return false;
  }
  AddPackage(*compiler.package, document);
  PlaceFindings(
      CheckPackage(*compiler.package),
      [&](uint32_t offset) { return compiler.Locate(offset); }, document);
  return true;
}

}  // namespace

bool ReadFlowDocument(const char* path, bool virtualMode, FILE* errors,
                      FlowDocument* document) {
  *document = FlowDocument();
  return IsPackageDocument(path)
             ? ReadPackage(path, errors, document)
             : ReadProject(path, virtualMode, errors, document);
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
