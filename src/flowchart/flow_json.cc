#include "flowchart/flow_json.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/source_encoding.h"
#include "model/document_order.h"
#include "model/identity.h"
#include "model/jump_rules.h"

namespace zemc {
namespace {

using Json = nlohmann::ordered_json;

Json Gbk(const char* text) {
  return text == nullptr ? Json(nullptr) : Json(Utf8FromGbk(text));
}

Json GbkText(const std::string& text) {
  return Json(Utf8FromGbk(text.data(), text.size()));
}

// A split Target or RefImpl whole again, as the document wrote it.
Json Target(const char* module, const char* method) {
  return GbkText(TargetText(module, method));
}

// The element's place: where its start tag begins and, for the elements
// whose end the reader knows, where its end tag ends.
void AddPlace(const ModelSources& sources, uint32_t offset, Json* element) {
  const SourcePosition at = sources.locate(offset);
  (*element)["line"] = at.line;
  (*element)["column"] = at.column;
}

template <class Record>
void AddPlaces(const ModelSources& sources, const Record& record,
               Json* element) {
  AddPlace(sources, record.Offset, element);
  const SourcePosition end = sources.locate(record.End);
  (*element)["end_line"] = end.line;
  (*element)["end_column"] = end.column;
}

// The script's lines of the function, [first, last]; null when the script
// has no such function (it was not written, or the compile stopped).
Json ScriptLinesOf(const ModelSources& sources, const std::string& function) {
  const ScriptLineRange* range =
      sources.lines != nullptr ? sources.lines->Find(function) : nullptr;
  if (range == nullptr || range->last < range->first) return nullptr;
  return Json::array({range->first, range->last});
}

// The document line of each line of an inline function's code. Code kept
// as written (its line feeds are the document's) maps line by line from
// the line its text starts on; hex code, and text whose line feeds came
// from character references, all stand on the Data element's lines, so
// each of its lines maps to the line the Data starts on.
Json CodeLines(const ModelSources& sources, const PyFunction& function) {
  Json lines = Json::array();
  if (function.Data == nullptr || sources.text == nullptr) return lines;
  const uint32_t data = function.DataOffset;
  uint32_t content = data;
  while (content < sources.length && sources.text[content] != '>') ++content;
  ++content;
  uint32_t end = content;
  uint32_t rawFeeds = 0;
  while (end < sources.length && sources.text[end] != '<') {
    rawFeeds += sources.text[end++] == '\n';
  }
  const std::string code = function.Data;
  uint32_t feeds = 0;
  for (char c : code) feeds += c == '\n';
  const uint32_t first = sources.locate(content < end ? content : data).line;
  const bool asWritten = rawFeeds == feeds;
  // As Python counts them: a last line without a line feed counts too.
  const uint32_t count =
      feeds + (code.empty() || code.back() == '\n' ? 0u : 1u);
  for (uint32_t i = 0; i < count; ++i) lines.push_back(first + (asWritten ? i : 0));
  return lines;
}

// The diagram's edges by the box they leave, and its boxes by id.
class DiagramIndex {
 public:
  // Keeps a reference to the diagram, so the diagram must outlive the index and its vectors must
  // not change meanwhile. An edge's from is a position in boxes, which is why from_ gets one slot
  // for each box before any edge is filed.
  explicit DiagramIndex(const Diagram& diagram)
      : diagram_(diagram), from_(diagram.boxes.size()) {
    for (size_t i = 0; i < diagram.boxes.size(); ++i) {
      // Should two boxes share an id, the later one is found.
      boxOf_[diagram.boxes[i].id] = i;
    }
    for (size_t i = 0; i < diagram.edges.size(); ++i) {
      from_[diagram.edges[i].from].push_back(i);
    }
  }

  // Null means the diagram has no box of that id, which callers report as unreachable instead of
  // failing.
  const DiagramBox* Box(const std::string& id) const {
    auto found = boxOf_.find(id);
    return found == boxOf_.end() ? nullptr : &diagram_.boxes[found->second];
  }

  // The edges of these kinds that leave the box `id`.
  std::vector<const DiagramEdge*> EdgesFrom(const std::string& id,
                                            std::vector<EdgeKind> kinds) const {
    std::vector<const DiagramEdge*> edges;
    auto found = boxOf_.find(id);
    if (found == boxOf_.end()) return edges;
    // Edges are walked on the outside and kinds on the inside, so the result keeps the diagram's
    // edge order whatever order the kinds are given in.
    for (size_t edge : from_[found->second]) {
      for (EdgeKind kind : kinds) {
        if (diagram_.edges[edge].kind == kind) {
          edges.push_back(&diagram_.edges[edge]);
        }
      }
    }
    return edges;
  }

  // The jump as the model lists it: its id, its kind, where it leads and,
  // where the head is a marker, what kind of marker.
  Json Jump(const DiagramEdge& edge) const {
    Json jump = Json::object();
    jump["id"] = edge.id;
    jump["kind"] =
        edge.kind == EdgeKind::kFlow ? "end" : EdgeKindToken(edge.kind);
    if (edge.kind == EdgeKind::kJump) jump["codes"] = edge.codes;
    jump["to"] = edge.head;
    const BoxKind head = diagram_.boxes[edge.to].kind;
    if (head == BoxKind::kEnd) jump["end"] = true;
    if (head == BoxKind::kMissing) jump["missing"] = true;
    return jump;
  }

 private:
  const Diagram& diagram_;
  std::map<std::string, size_t> boxOf_;
  std::vector<std::vector<size_t>> from_;
};

// What a node calls: the name the script calls it by and, for a target in
// another module, what the script imports under that name.
void AddCall(const Node& node, Json* element) {
  const bool calls = node.Method != nullptr && !node.IsDebug &&
                     (node.Type == kListCallNode || node.Type == kArgCallNode ||
                      node.Type == kComponentCallNode ||
                      node.Type == kInlineNode ||
                      node.Type == kPlaceholderNode);
  if (!calls) {
    (*element)["call"] = nullptr;
    return;
  }
  if (node.Type == kInlineNode) {
    (*element)["call"] = GbkText(InlineFunctionName(node.Method));
    return;
  }
  (*element)["call"] = GbkText(ImportedName(node.Module, node.Method));
  if (node.Module == nullptr) return;
  const std::string name = node.Type == kComponentCallNode
                               ? ComponentEntryName(node.Method)
                               : std::string(node.Method);
  Json from = Json::object();
  from["module"] = Gbk(node.Module);
  from["name"] = GbkText(name);
  (*element)["import"] = std::move(from);
}

// How the node's function reads what its call answers, as its writer
// tests it: "list" takes the first item of a list of at least three as
// the code, "truth" True as 1 and False as 0, "number" an int or bool
// above 0 as 1 and any other as 0; null for a node that takes no answer.
// Any other answer fails the node (its failure target), as a raise does.
Json Answer(const Node& node) {
  const char* form = nullptr;
  switch (node.Type) {
    case kListCallNode:
    case kArgCallNode:
      form = "list";
      break;
    case kComponentCallNode:
      form = "truth";
      break;
    case kInlineNode:
      form = "number";
      break;
    default:
      break;
  }
  Json answer = Json::object();
  answer["form"] = form != nullptr ? Json(form) : Json(nullptr);
  Json codes = Json::array();
  const uint32_t taken = TakenJumpCodes(node);
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    if ((taken >> code & 1u) != 0) codes.push_back(code);
  }
  answer["codes"] = std::move(codes);
  return answer;
}

// The texts of the user's Python the node's function gets, each with its
// label part, index and place: a debug stub's Code lines, else the
// arguments it passes.
Json UserCode(const Node& node, const ModelSources& sources) {
  Json texts = Json::array();
  const bool stub = node.IsDebug != 0;
  const uint32_t count =
      stub ? node.DebugCodeCount : std::min(node.InArgCount, kMaxArgs);
  char* const* text = stub ? node.DebugCodes : node.InArgs;
  for (uint32_t i = 0; i < count && text != nullptr; ++i) {
    Json item = Json::object();
    item["part"] = stub ? "Code" : "InArg";
    item["index"] = i;
    item["text"] = Gbk(text[i]);
    if (node.UserCodeOffsets != nullptr) {
      AddPlace(sources, node.UserCodeOffsets[i], &item);
    }
    texts.push_back(std::move(item));
  }
  return texts;
}

// The fields a trade's request declares, in document order.
Json RequestFields(const Trade& trade) {
  Json fields = Json::array();
  for (const Context* context : InDocumentOrder(trade.RefDicts)) {
    for (const Field* field : InDocumentOrder(context->Request)) {
      Json item = Json::object();
      item["name"] = Gbk(field->Name);
      item["type"] = field->Type;
      item["default"] = Gbk(field->Default);
      item["optional"] = field->Optional == 1;
      fields.push_back(std::move(item));
    }
  }
  return fields;
}

std::vector<const Node*> NodesOf(const NodeTable* table) {
  std::vector<const Node*> nodes;
  // Slots are indexed by Id and may be empty, so NodeAt can return null and gaps are skipped. A
  // null table gives an empty list.
  for (uint32_t id = 0; table != nullptr && id < table->SlotCount; ++id) {
    if (const Node* node = NodeAt(table, id)) nodes.push_back(node);
  }
  return nodes;
}

// The nodes of a table in Id order, as the script defines their functions.
Json NodesJson(const NodeTable* table, const std::string& owner,
               const std::string& ownerLabel,
               const std::string& functionPrefix, const DiagramIndex& index,
               const ModelSources& sources) {
  Json nodes = Json::array();
  for (const Node* node : NodesOf(table)) {
    const std::string id = NodeId(owner, node->Id);
    const DiagramBox* box = index.Box(id);
    Json element = Json::object();
    element["id"] = id;
    element["label"] = GbkText(NodeLabel(ownerLabel, node->Id));
    element["node"] = node->Id;
    element["type"] = node->Type;
    element["kind"] = box != nullptr ? BoxKindToken(box->kind) : "";
    element["description"] = Gbk(node->Desp);
    element["target"] = node->Method != nullptr
                            ? Target(node->Module, node->Method)
                            : Json(nullptr);
    // A placeholder is written as a function only as a debug stub.
    const bool written = node->Type != kPlaceholderNode || node->IsDebug;
    const std::string function = NodeFunctionName(functionPrefix, node->Id);
    element["function"] = written ? GbkText(function) : Json(nullptr);
    element["script_lines"] =
        written ? ScriptLinesOf(sources, function) : Json(nullptr);
    AddCall(*node, &element);
    element["answer"] = Answer(*node);
    element["user_code"] = UserCode(*node, sources);
    element["debug"] = node->IsDebug != 0;
    element["reachable"] = box != nullptr && !box->unreachable;
    AddPlaces(sources, *node, &element);
    Json jumps = Json::array();
    for (const DiagramEdge* edge :
         index.EdgesFrom(id, {EdgeKind::kJump, EdgeKind::kHandler})) {
      Json jump = index.Jump(*edge);
      const uint32_t code = edge->kind == EdgeKind::kHandler
                                ? kHandlerCode
                                : (edge->codes.empty() ? 0 : edge->codes[0]);
      jump["node"] = node->Logic[code % kLogicCodes];
      jumps.push_back(std::move(jump));
    }
    element["jumps"] = std::move(jumps);
    nodes.push_back(std::move(element));
  }
  return nodes;
}

Json Findings(const std::vector<FindingLine>& findings) {
  Json list = Json::array();
  for (const FindingLine& finding : findings) {
    Json item = Json::object();
    item["code"] = "W" + std::to_string(finding.code);
    item["line"] = finding.line;
    item["column"] = finding.column;
    item["text"] = finding.text;
    list.push_back(std::move(item));
  }
  return list;
}

Json Errors(const std::vector<ErrorChain>& chains) {
  Json list = Json::array();
  for (const ErrorChain& chain : chains) {
    Json item = Json::object();
    item["line"] = chain.line;
    item["column"] = chain.column;
    item["lines"] = chain.lines;
    item["stops_compile"] = chain.stopsCompile;
    list.push_back(std::move(item));
  }
  return list;
}

// The step's True and False, or the end of a final step, from the tail
// boxes its diagram leaves by.
Json StepJumps(const Step& step, const DiagramIndex& index,
               const Diagram& diagram) {
  Json jumps = Json::array();
  for (const DiagramEdge& edge : diagram.edges) {
    if (edge.step != &step) continue;
    Json jump = index.Jump(edge);
    if (edge.kind != EdgeKind::kFlow) {
      jump["step"] = edge.kind == EdgeKind::kTrue ? step.True : step.False;
    }
    jumps.push_back(std::move(jump));
  }
  return jumps;
}

Json StepJson(const Trade& trade, const Step& step, const Diagram& diagram,
              const DiagramIndex& index, const ModelSources& sources) {
  const std::string id = StepId(diagram.id, step.Id);
  const std::string label = StepLabel(TradeLabel(trade.Name), step.Id);
  const std::string function = StepFunctionName(trade, step);
  Json element = Json::object();
  element["id"] = id;
  element["label"] = GbkText(label);
  element["step"] = step.Id;
  element["description"] = Gbk(step.Desp);
  element["function"] = GbkText(function);
  element["script_lines"] = ScriptLinesOf(sources, function);
  const bool byComponent = !step.Usage && step.Quote && step.HasRef;
  element["component"] = byComponent ? Target(step.RefModule, step.RefMethod)
                                     : Json(nullptr);
  if (byComponent && step.RefModule != nullptr && step.RefMethod != nullptr) {
    element["call"] = GbkText(ImportedName(step.RefModule, step.RefMethod));
    Json from = Json::object();
    from["module"] = Gbk(step.RefModule);
    from["name"] = GbkText(ComponentEntryName(step.RefMethod));
    element["import"] = std::move(from);
  }
  element["true"] = step.True;
  element["false"] = step.False;
  element["final"] = step.IsFinal != 0;
  const DiagramBox* box = index.Box(id);
  bool reachable = box != nullptr && !box->unreachable;
  for (const DiagramCluster& cluster : diagram.clusters) {
    if (cluster.id == id) reachable = !cluster.unreachable;
  }
  element["reachable"] = reachable;
  AddPlaces(sources, step, &element);
  element["jumps"] = StepJumps(step, index, diagram);
  element["nodes"] =
      step.Usage ? NodesJson(step.Nodes, id, label, StepNodePrefix(trade, step),
                             index, sources)
                 : Json::array();
  return element;
}

Json TradeJson(const Trade& trade, const Segment& segment,
               const FlowDocument& document, size_t number,
               const ModelSources& sources) {
  const Diagram& diagram = document.diagrams[number];
  const DiagramIndex index(diagram);
  const std::string function = TradeEntryName(trade);
  Json element = Json::object();
  element["id"] = diagram.id;
  element["label"] = GbkText(TradeLabel(trade.Name));
  element["name"] = Gbk(trade.Name);
  element["description"] = Gbk(trade.Desp);
  element["segment"] = Gbk(segment.Name);
  element["function"] = GbkText(function);
  element["script_lines"] = ScriptLinesOf(sources, function);
  AddPlaces(sources, trade, &element);
  element["request"] = RequestFields(trade);
  const StepTable* table = trade.Steps;
  const Step* first = table != nullptr ? FirstStep(*table) : nullptr;
  element["first_step"] = first != nullptr ? Json(first->Id) : Json(nullptr);
  Json steps = Json::array();
  if (table != nullptr) {
    for (const Step* step : StepsInDocumentOrder(*table)) {
      steps.push_back(StepJson(trade, *step, diagram, index, sources));
    }
  }
  element["steps"] = std::move(steps);
  element["findings"] = Findings(document.findings[number]);
  element["errors"] = Errors(document.errors[number]);
  return element;
}

Json ComponentJson(const Component& component, const FlowDocument& document,
                   size_t number, const ModelSources& sources) {
  const Diagram& diagram = document.diagrams[number];
  const DiagramIndex index(diagram);
  const std::string label = ComponentLabel(component.RefImpl);
  Json element = Json::object();
  element["id"] = diagram.id;
  element["label"] = GbkText(label);
  element["name"] = Gbk(component.RefImpl);
  element["component"] = component.Id;
  element["description"] = Gbk(component.Desp);
  element["usage"] = component.Usage;
  if (component.RefImpl != nullptr) {
    const std::string function = ComponentEntryName(component);
    element["function"] = GbkText(function);
    element["script_lines"] = ScriptLinesOf(sources, function);
  } else {
    element["function"] = nullptr;
    element["script_lines"] = nullptr;
  }
  AddPlaces(sources, component, &element);
  element["nodes"] =
      component.UniqueName != nullptr && component.RefImpl != nullptr
          ? NodesJson(component.Nodes, diagram.id, label,
                      ComponentNodePrefix(component), index, sources)
          : Json::array();
  element["findings"] = Findings(document.findings[number]);
  element["errors"] = Errors(document.errors[number]);
  return element;
}

Json FunctionJson(const PyFunction& function, const ModelSources& sources) {
  Json item = Json::object();
  item["label"] = GbkText(PyFunctionLabel(function.Name));
  item["name"] = Gbk(function.Name);
  item["description"] = Gbk(function.Desp);
  if (function.Name != nullptr) {
    const std::string name = InlineFunctionName(function.Name);
    item["function"] = GbkText(name);
    // The script copies the code unchanged: its lines there are these.
    item["script_lines"] = ScriptLinesOf(sources, name);
  } else {
    item["function"] = nullptr;
    item["script_lines"] = nullptr;
  }
  AddPlaces(sources, function, &item);
  Json data = Json::object();
  AddPlace(sources, function.DataOffset, &data);
  item["data"] = std::move(data);
  item["code_lines"] = CodeLines(sources, function);
  return item;
}

Json SegmentJson(const Segment& segment, const FlowDocument& document,
                 size_t group, const ModelSources& sources) {
  Json element = Json::object();
  element["name"] = Gbk(segment.Name);
  element["description"] = Gbk(segment.Desp);
  AddPlace(sources, segment.Offset, &element);
  Json functions = Json::array();
  for (const PyFunction* function : InDocumentOrder(segment.PyFunctions)) {
    functions.push_back(FunctionJson(*function, sources));
  }
  element["functions"] = std::move(functions);
  Json trades = Json::array();
  for (size_t index : document.groups[group].diagrams) {
    trades.push_back(document.diagrams[index].id);
  }
  element["trades"] = std::move(trades);
  return element;
}

}  // namespace

void AddModelJson(const Project& project, const ModelSources& sources,
                  FlowDocument* document) {
  size_t group = 0;
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    document->groupJson.push_back(
        SegmentJson(*segment, *document, group++, sources));
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      const size_t number = document->diagramJson.size();
      document->diagramJson.push_back(
          TradeJson(*trade, *segment, *document, number, sources));
    }
  }
}

void AddModelJson(const Package& package, const ModelSources& sources,
                  FlowDocument* document) {
  document->groupJson.emplace_back();
  for (const Component* component :
       InDocumentOrder<Component>(package.Components, package.Count)) {
    const size_t number = document->diagramJson.size();
    document->diagramJson.push_back(
        ComponentJson(*component, *document, number, sources));
  }
}

std::string ModelJson(const FlowDocument& document, const std::string& path,
                      bool virtualMode, const std::vector<size_t>& chosen) {
  const bool project = document.kind == DocumentKind::kProject;
  Json top = Json::object();
  top["format"] = "zemflow-model";
  top["version"] = kModelJsonVersion;
  top["document"] = path;
  top["kind"] = project ? "project" : "package";
  top["name"] = document.name;
  top["description"] = document.description;
  top["virtual"] = virtualMode;
  top["python"] = document.flavour == ScriptFlavour::kPython3 ? 3 : 2;
  std::vector<bool> isChosen(document.diagrams.size(), false);
  for (size_t index : chosen) isChosen[index] = true;
  const bool all = chosen.size() == document.diagrams.size();
  Json groups = Json::array();
  Json diagrams = Json::array();
  for (size_t group = 0; group < document.groups.size(); ++group) {
    bool any = all;
    for (size_t index : document.groups[group].diagrams) {
      if (!isChosen[index]) continue;
      any = true;
      diagrams.push_back(document.diagramJson[index]);
    }
    if (project && any) groups.push_back(document.groupJson[group]);
  }
  top["segments"] = std::move(groups);
  top[project ? "trades" : "components"] = std::move(diagrams);
  top["findings"] = Findings(document.documentFindings);
  top["errors"] = Errors(document.documentErrors);
  // Texts are the document's, turned into UTF-8 on reading; a byte that
  // is none still comes out as a replacement character, not a failure.
  return top.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zemc
