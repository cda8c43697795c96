/*
 * Compiles a document through CompileSession and turns the outcome into a FlowDocument.
 * ReadFlowDocument runs the session and passes its Project or Package to AddSession, where the
 * overloads of AddModel, ExtentOf and AddText take care of the difference between the two. The
 * diagrams are built first, because findings, errors, details and texts are all filed by a
 * diagram's index. Error chains have to be placed before the texts are written, since each
 * diagram's text takes in its own errors. Model texts and messages are converted from GBK to UTF-8
 * as they are copied.
 */
#include "flowchart/flow_document.h"

#include <map>
#include <memory>
#include <utility>

#include "base/one_line.h"
#include "base/source_encoding.h"
#include "flowchart/flow_json.h"
#include "flowchart/flow_text.h"
#include "model/document_order.h"

namespace zemc {
namespace {

// One chain of error lines from the messages of a chain: zemc prints a
// chain's lines innermost first, placed at the element of its first line
// where it has one. The chains keep the lines as UTF-8, without the
// located line, whose text the next line repeats.
std::vector<ErrorChain> ErrorChains(CompileSession& session,
                                    std::vector<uint32_t>* places) {
  std::vector<ErrorChain> chains;
  // Messages of chain 0 are skipped before the comparison, so 0 can mean that no chain has begun
  // yet.
  uint32_t last = 0;
  for (const Diagnostic& message : session.messages()) {
    if (message.chain == 0) continue;
    // A change of number starts a new entry, which relies on the messages of a chain standing next
    // to each other: 1, 1, 2 gives two chains, but 1, 2, 1 would give three.
    if (message.chain != last) {
      chains.emplace_back();
      // `places` grows together with `chains`, so that PlaceErrors can use one index for both.
      places->push_back(Diagnostic::kNoOffset);
      last = message.chain;
    }
    // If several messages of a chain carry the mark, the last one decides the place.
    if (message.placesChain) {
      const SourcePosition at = session.Locate(message.begin);
      chains.back().line = at.line;
      chains.back().column = at.column;
      places->back() = message.begin;
    }
    const std::string line = LineOf(message);
    chains.back().lines.push_back(Utf8FromGbk(line.data(), line.size()));
  }
  return chains;
}

// The lines a compile prints beyond its progress lines and findings: with
// the places -w gives once the model stands, without when the document
// cannot be read, as zemc without -w prints them then.
void PrintErrorLines(const CompileSession& session, bool placed,
                     FILE* errors) {
  for (const Diagnostic& message : session.messages()) {
    if (message.severity != Severity::kError) continue;
    if (placed) {
      PrintDiagnostic(errors, session.path().c_str(), message,
                      QuotedText::kOneLine);
      continue;
    }
    // Without a model the message is printed alone, with no path or position, and folded to a
    // single line.
    const std::string line = OneLine(LineOf(message), LineBytes::kAny);
    std::fprintf(errors, "%s\n", line.c_str());
  }
}

void AddProject(const Project& project, FlowDocument* document) {
  document->kind = DocumentKind::kProject;
  // Without a head the name, description, author and dates stay empty; the segments are still
  // read.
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
      // Numbers start at 1 and run on across segments: after a first segment with two trades, the
      // next segment's first trade is number 3 at index 2.
      const auto number = static_cast<uint32_t>(document->diagrams.size() + 1);
      document->diagrams.push_back(BuildTradeDiagram(*trade, number));
      group.diagrams.push_back(document->diagrams.size() - 1);
    }
    document->groups.push_back(std::move(group));
  }
}

// A package has no segments, so all its components go into one group without a name or
// description, and code that walks the groups needs no special case.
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
  // The functions are gathered once from the whole project, then used for the details of each
  // diagram.
  const InlineFunctions functions = InlineFunctionsOf(project);
  for (const Diagram& diagram : document->diagrams) {
    // Appending in the order of the diagrams keeps details[i] with diagrams[i].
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
  // The directory is cut off first, so that a dot in its name is not taken for the start of an
  // extension.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Just the last extension goes: "a.b.xml" gives "a.b". A name whose only dot comes first, such
  // as ".xml", is kept whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// What each element drawn as a box or frame is drawn as, by its offset.
std::map<uint32_t, std::pair<size_t*, std::string>> DrawnElements(
    Diagram* diagram) {
  // The pointers lead to counters inside the diagram's own boxes and clusters, so neither vector
  // may grow or move while this map is in use.
  std::map<uint32_t, std::pair<size_t*, std::string>> drawn;
  for (DiagramCluster& cluster : diagram->clusters) {
    if (cluster.step != nullptr) {
      drawn[cluster.step->Offset] = {&cluster.findings, cluster.id};
    }
  }
  // Boxes are entered after the clusters, so where both have the same offset the box replaces the
  // frame.
  for (DiagramBox& box : diagram->boxes) {
    // A box that has both a node and a step is known by its node.
    if (box.node != nullptr) {
      drawn[box.node->Offset] = {&box.findings, box.id};
    } else if (box.step != nullptr) {
      drawn[box.step->Offset] = {&box.findings, box.id};
    }
  }
  return drawn;
}

// Where each diagram's element lies, from the '<' of its start tag to past
// its end tag, as the reader found it: the errors placed inside it are
// about it.
struct Extent {
  uint32_t begin;
  uint32_t end;
};

// The model argument only selects the overload. `owner` has lost its type, so the cast holds only
// if a Project's diagrams have Trades as owners and a Package's have Components.
Extent ExtentOf(const Project&, const void* owner) {
  const auto* trade = static_cast<const Trade*>(owner);
  return {trade->Offset, trade->End};
}
Extent ExtentOf(const Package&, const void* owner) {
  const auto* component = static_cast<const Component*>(owner);
  return {component->Offset, component->End};
}

template <class Model>
void PlaceErrors(const Model& model, std::vector<ErrorChain> chains,
                 const std::vector<uint32_t>& places, FlowDocument* document) {
  document->errors.assign(document->diagrams.size(), {});
  for (size_t c = 0; c < chains.size(); ++c) {
    // The number of diagrams stands for "no owner". Finding one lowers `owner` to its index, which
    // also ends the loop, so the first match wins; a chain without a place never enters the loop.
    size_t owner = document->diagrams.size();
    for (size_t i = 0; places[c] != Diagnostic::kNoOffset && i < owner; ++i) {
      const Extent extent = ExtentOf(model, document->diagrams[i].owner);
      // The end is exclusive: an extent from 10 to 50 takes offsets 10 to 49, and an error at 50
      // belongs elsewhere.
      if (places[c] >= extent.begin && places[c] < extent.end) owner = i;
    }
    (owner < document->diagrams.size() ? document->errors[owner]
                                       : document->documentErrors)
        .push_back(std::move(chains[c]));
  }
}

void AddText(const Project& project, FlowDocument* document) {
  document->text = HeadText(project) + ErrorText(document->documentErrors, "");
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    document->groupTexts.push_back(GroupText(*segment));
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      // This walk must follow the same order as AddProject, because the count of texts written so
      // far serves as the diagram's index into `errors`.
      const size_t index = document->texts.size();
      document->texts.push_back(
          DiagramText(*trade, document->errors[index]));
    }
  }
}

void AddText(const Package& package, FlowDocument* document) {
  document->text = HeadText(package) + ErrorText(document->documentErrors, "");
  // An empty text for the package's one group keeps `groupTexts` in step with `groups`.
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
template <class Model>
void AddSession(CompileSession& session, const Model& model,
                const FlowReading& reading, FILE* errors,
                FlowDocument* document) {
  AddModel(model, document);
  document->module = ModuleOf(session.path());
  const auto locate = [&](uint32_t offset) { return session.Locate(offset); };
  PlaceFindings(session.findings(), locate, document);
  PrintErrorLines(session, true, errors);
  std::vector<uint32_t> places;
  std::vector<ErrorChain> chains = ErrorChains(session, &places);
  // A compile that failed must show a chain as the one that stopped it. That is the last chain,
  // or, when no message belongs to a chain, an empty one without a place, which ends up among the
  // document's errors.
  if (!session.compiled()) {
    if (chains.empty()) {
      chains.emplace_back();
      places.push_back(Diagnostic::kNoOffset);
    }
    chains.back().stopsCompile = true;
  }
  PlaceErrors(model, std::move(chains), places, document);
  // Texts come after PlaceErrors, which sizes and fills the error lists they read by index.
  if (reading.text) AddText(model, document);
  if (reading.json) {
    const SourceDocument* loaded = session.document();
    ModelSources sources;
    sources.locate = locate;
    // The source text and script lines are handed over as pointers, not copies, so they are good
    // only while the session lives.
    sources.text = loaded->source.text;
    sources.length = loaded->source.length;
    sources.lines = &session.scriptLines();
    AddModelJson(model, sources, document);
  }
}

}  // namespace

bool ReadFlowDocument(const char* path, const FlowReading& reading,
                      FILE* errors, FlowDocument* document) {
  *document = FlowDocument();
  CompileRequest request;
  request.path = path;
  request.document.virtualMode = reading.virtualMode;
  request.document.flavour = reading.flavour;
  request.package = reading.package;
  // The script's line map is asked for only with JSON, the one output here that uses it.
  request.mapScript = reading.json;
  std::shared_ptr<CompileSession> session = CompileSession::Run(request);
  // This is checked before read(), so that a missing place for the script gets its own message. On
  // either failure the caller is left with the freshly reset document.
  if (session->scriptless()) {
    std::fprintf(errors, "zemflow: no /dev/null and no temporary file for "
                         "the script the compile writes\n");
    return false;
  }
  if (!session->read()) {
    PrintErrorLines(*session, false, errors);
    return false;
  }
  // Sharing the session keeps the model alive after this function returns, as the diagrams go on
  // pointing into it.
  document->session = session;
  document->flavour = reading.flavour;
  if (reading.flavour == ScriptFlavour::kPython3) {
    document->readAs = "as zemc -p3 reads it (Python 3)";
  }
  // Once the document has been read, a session without a project is taken to hold a package.
  if (session->project() != nullptr) {
    AddSession(*session, *session->project(), reading, errors, document);
  } else {
    AddSession(*session, *session->package(), reading, errors, document);
  }
  // True says the document was read, not that it compiled: a later failure shows in
  // `stopsCompile`.
  return true;
}

void PlaceFindings(const std::vector<Finding>& findings,
                   const std::function<SourcePosition(uint32_t)>& locate,
                   FlowDocument* document) {
  document->findings.assign(document->diagrams.size(), {});
  std::map<const void*, size_t> diagramOf;
  for (size_t i = 0; i < document->diagrams.size(); ++i) {
    // Owners are matched by address alone and never looked into here.
    diagramOf[document->diagrams[i].owner] = i;
  }
  // Each map is built at the first finding of its diagram, so diagrams without findings cost
  // nothing.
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
    // The null test keeps a finding without an owner out of a diagram whose own owner is null.
    if (finding.owner != nullptr && owner != diagramOf.end()) {
      auto& drawn = drawnOf[owner->second];
      if (drawn.empty()) {
        drawn = DrawnElements(&document->diagrams[owner->second]);
      }
      const auto element = drawn.find(finding.offset);
      // A finding whose element is not drawn is still listed under its diagram, with `box` left
      // empty and no counter raised.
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
