#include "flowchart/flow_json.h"

#include <cstdio>
#include <map>
#include <utility>

#include "base/source_encoding.h"
#include "flowchart/flow_text.h"
#include "model/document_order.h"
#include "model/jump_rules.h"
#include "nodes/node_emitter.h"
#include "nodes/node_frame.h"
#include "package/package_writer.h"
#include "trade/trade_writer.h"

namespace zemc {
namespace {

// A JSON value built up and then written once, indented two spaces a
// level; an array of plain values stays on one line.
class Json {
 public:
  static Json Object() { return Json(kObject, ""); }
  static Json Array() { return Json(kArray, ""); }
  static Json Null() { return Json(kPlain, "null"); }
  static Json Text(const std::string& utf8) {
    return Json(kPlain, Quote(utf8));
  }
  static Json Gbk(const char* text) {
    return text == nullptr ? Null() : Text(Utf8FromGbk(text));
  }
  static Json Number(int64_t value) {
    return Json(kPlain, std::to_string(value));
  }
  static Json Bool(bool value) { return Json(kPlain, value ? "true" : "false"); }
  // A value written elsewhere, at `depth`.
  static Json Written(std::string text) { return Json(kWritten, text); }

  Json& Add(const char* key, Json value) {
    keys_.emplace_back(key);
    items_.push_back(std::move(value));
    return *this;
  }
  Json& Push(Json value) {
    items_.push_back(std::move(value));
    return *this;
  }
  bool Empty() const { return items_.empty(); }

  void Write(int depth, std::string* out) const {
    if (kind_ == kPlain || kind_ == kWritten) {
      *out += text_;
      return;
    }
    const char* brackets = kind_ == kObject ? "{}" : "[]";
    *out += brackets[0];
    if (items_.empty()) {
      *out += brackets[1];
      return;
    }
    const bool inline_ = kind_ == kArray && AllPlain();
    const std::string inner = inline_ ? " " : "\n" + Indent(depth + 1);
    for (size_t i = 0; i < items_.size(); ++i) {
      *out += i == 0 ? (inline_ ? "" : inner) : "," + inner;
      if (kind_ == kObject) *out += Quote(keys_[i]) + ": ";
      items_[i].Write(depth + 1, out);
    }
    if (!inline_) *out += "\n" + Indent(depth);
    *out += brackets[1];
  }

  static std::string Indent(int depth) {
    return std::string(static_cast<size_t>(depth) * 2, ' ');
  }

 private:
  enum Kind { kPlain, kWritten, kObject, kArray };
  Json(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  bool AllPlain() const {
    for (const Json& item : items_) {
      if (item.kind_ != kPlain) return false;
    }
    return true;
  }

  static std::string Quote(const std::string& utf8) {
    return "\"" + Escaped(utf8, "\\u%04X") + "\"";
  }

  Kind kind_;
  std::string text_;
  std::vector<std::string> keys_;
  std::vector<Json> items_;
};

// The depth the groups and diagrams are written at: items of an array
// that is a member of the top object.
constexpr int kItemDepth = 2;

std::string Serialized(const Json& value, int depth) {
  std::string out;
  value.Write(depth, &out);
  return out;
}

void AddPlace(const Locator& locate, uint32_t offset, Json* element) {
  const SourcePosition at = locate(offset);
  element->Add("line", Json::Number(at.line));
  element->Add("column", Json::Number(at.column));
}

// A split Target or RefImpl whole again, as the document wrote it.
std::string Joined(const char* module, const char* method) {
  std::string joined = module != nullptr ? Utf8FromGbk(module) + "." : "";
  return joined + Utf8FromGbk(method);
}

// The diagram's edges by the box they leave, and its boxes by id.
class DiagramIndex {
 public:
  explicit DiagramIndex(const Diagram& diagram)
      : diagram_(diagram), from_(diagram.boxes.size()) {
    for (size_t i = 0; i < diagram.boxes.size(); ++i) {
      boxOf_[diagram.boxes[i].id] = i;
    }
    for (size_t i = 0; i < diagram.edges.size(); ++i) {
      from_[diagram.edges[i].from].push_back(i);
    }
  }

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
    for (size_t edge : from_[found->second]) {
      for (EdgeKind kind : kinds) {
        if (diagram_.edges[edge].kind == kind) {
          edges.push_back(&diagram_.edges[edge]);
        }
      }
    }
    return edges;
  }

  // The element an edge leads to: the part of its id after its kind.
  static std::string Head(const DiagramEdge& edge) {
    const std::string marker =
        std::string("__") + EdgeKindToken(edge.kind) + "__";
    const size_t at = edge.id.find(marker);
    return at == std::string::npos ? "" : edge.id.substr(at + marker.size());
  }

  // The jump as the model lists it: its id, its kind, where it leads and,
  // where the head is a marker, what kind of marker.
  Json Jump(const DiagramEdge& edge) const {
    Json jump = Json::Object();
    jump.Add("id", Json::Text(edge.id));
    jump.Add("kind", Json::Text(edge.kind == EdgeKind::kFlow
                                    ? "end"
                                    : EdgeKindToken(edge.kind)));
    if (edge.kind == EdgeKind::kJump) {
      Json codes = Json::Array();
      size_t start = 0;
      while (start < edge.label.size()) {
        size_t end = edge.label.find(',', start);
        if (end == std::string::npos) end = edge.label.size();
        codes.Push(Json::Number(std::stoll(edge.label.substr(start, end - start))));
        start = end + 1;
      }
      jump.Add("codes", std::move(codes));
    }
    jump.Add("to", Json::Text(Head(edge)));
    const BoxKind head = diagram_.boxes[edge.to].kind;
    if (head == BoxKind::kEnd) jump.Add("end", Json::Bool(true));
    if (head == BoxKind::kMissing) jump.Add("missing", Json::Bool(true));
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
    element->Add("call", Json::Null());
    return;
  }
  if (node.Type == kInlineNode) {
    element->Add("call", Json::Gbk(InlineFunctionName(node.Method).c_str()));
    return;
  }
  element->Add("call", Json::Gbk(CallName(&node).c_str()));
  if (node.Module == nullptr) return;
  const std::string name = node.Type == kComponentCallNode
                               ? ComponentEntryName(node.Method)
                               : std::string(node.Method);
  Json from = Json::Object();
  from.Add("module", Json::Gbk(node.Module));
  from.Add("name", Json::Gbk(name.c_str()));
  element->Add("import", std::move(from));
}

std::vector<const Node*> NodesOf(const NodeTable* table) {
  std::vector<const Node*> nodes;
  for (uint32_t id = 0; table != nullptr && id < table->SlotCount; ++id) {
    if (const Node* node = NodeAt(table, id)) nodes.push_back(node);
  }
  return nodes;
}

// The nodes of a table in Id order, as the script defines their functions.
Json NodesJson(const NodeTable* table, const std::string& owner,
               const std::string& functionPrefix, const DiagramIndex& index,
               const Locator& locate) {
  Json nodes = Json::Array();
  for (const Node* node : NodesOf(table)) {
    const std::string id = NodeId(owner, node->Id);
    const DiagramBox* box = index.Box(id);
    Json element = Json::Object();
    element.Add("id", Json::Text(id));
    element.Add("node", Json::Number(node->Id));
    element.Add("type", Json::Number(node->Type));
    element.Add("kind",
                Json::Text(box != nullptr ? BoxKindToken(box->kind) : ""));
    element.Add("description", Json::Gbk(node->Desp));
    element.Add("target",
                node->Method != nullptr
                    ? Json::Text(Joined(node->Module, node->Method))
                    : Json::Null());
    // A placeholder is written as a function only as a debug stub.
    const bool written = node->Type != kPlaceholderNode || node->IsDebug;
    element.Add("function",
                written ? Json::Gbk(
                              NodeFunctionName(functionPrefix, node->Id).c_str())
                        : Json::Null());
    AddCall(*node, &element);
    element.Add("debug", Json::Bool(node->IsDebug != 0));
    element.Add("reachable", Json::Bool(box != nullptr && !box->unreachable));
    AddPlace(locate, node->Offset, &element);
    Json jumps = Json::Array();
    for (const DiagramEdge* edge :
         index.EdgesFrom(id, {EdgeKind::kJump, EdgeKind::kHandler})) {
      Json jump = index.Jump(*edge);
      const uint32_t code = edge->kind == EdgeKind::kHandler
                                ? kHandlerCode
                                : static_cast<uint32_t>(std::stoul(edge->label));
      jump.Add("node", Json::Number(node->Logic[code % kLogicCodes]));
      jumps.Push(std::move(jump));
    }
    element.Add("jumps", std::move(jumps));
    nodes.Push(std::move(element));
  }
  return nodes;
}

Json Findings(const std::vector<FindingLine>& findings) {
  Json list = Json::Array();
  for (const FindingLine& finding : findings) {
    Json item = Json::Object();
    item.Add("code", Json::Text("W" + std::to_string(finding.code)));
    item.Add("line", Json::Number(finding.line));
    item.Add("column", Json::Number(finding.column));
    item.Add("text", Json::Text(finding.text));
    list.Push(std::move(item));
  }
  return list;
}

Json Errors(const std::vector<ErrorChain>& chains) {
  Json list = Json::Array();
  for (const ErrorChain& chain : chains) {
    Json item = Json::Object();
    item.Add("line", Json::Number(chain.line));
    item.Add("column", Json::Number(chain.column));
    Json lines = Json::Array();
    for (const std::string& line : chain.lines) lines.Push(Json::Text(line));
    item.Add("lines", std::move(lines));
    item.Add("stops_compile", Json::Bool(chain.stopsCompile));
    list.Push(std::move(item));
  }
  return list;
}

// The step's True and False, or the end of a final step, from the tail
// boxes its diagram leaves by.
Json StepJumps(const Step& step, const DiagramIndex& index,
               const Diagram& diagram) {
  Json jumps = Json::Array();
  for (const DiagramEdge& edge : diagram.edges) {
    if (edge.step != &step) continue;
    Json jump = index.Jump(edge);
    if (edge.kind != EdgeKind::kFlow) {
      jump.Add("step", Json::Number(edge.kind == EdgeKind::kTrue ? step.True
                                                                 : step.False));
    }
    jumps.Push(std::move(jump));
  }
  return jumps;
}

Json StepJson(const Trade& trade, const Step& step, const Diagram& diagram,
              const DiagramIndex& index, const Locator& locate) {
  const std::string id = StepId(diagram.id, step.Id);
  Json element = Json::Object();
  element.Add("id", Json::Text(id));
  element.Add("step", Json::Number(step.Id));
  element.Add("description", Json::Gbk(step.Desp));
  element.Add("function", Json::Gbk(StepFunctionName(trade, step).c_str()));
  const bool byComponent = !step.Usage && step.Quote && step.HasRef;
  element.Add("component", byComponent ? Json::Text(Joined(step.RefModule,
                                                           step.RefMethod))
                                       : Json::Null());
  if (byComponent && step.RefModule != nullptr && step.RefMethod != nullptr) {
    element.Add("call", Json::Gbk(
                            ImportedName(step.RefModule, step.RefMethod).c_str()));
    Json from = Json::Object();
    from.Add("module", Json::Gbk(step.RefModule));
    from.Add("name", Json::Gbk(ComponentEntryName(step.RefMethod).c_str()));
    element.Add("import", std::move(from));
  }
  element.Add("true", Json::Number(step.True));
  element.Add("false", Json::Number(step.False));
  element.Add("final", Json::Bool(step.IsFinal != 0));
  const DiagramBox* box = index.Box(id);
  bool reachable = box != nullptr && !box->unreachable;
  for (const DiagramCluster& cluster : diagram.clusters) {
    if (cluster.id == id) reachable = !cluster.unreachable;
  }
  element.Add("reachable", Json::Bool(reachable));
  AddPlace(locate, step.Offset, &element);
  element.Add("jumps", StepJumps(step, index, diagram));
  element.Add("nodes",
              step.Usage ? NodesJson(step.Nodes, id,
                                     StepNodePrefix(trade, step), index, locate)
                         : Json::Array());
  return element;
}

Json TradeJson(const Trade& trade, const Segment& segment,
               const FlowDocument& document, size_t number,
               const Locator& locate) {
  const Diagram& diagram = document.diagrams[number];
  const DiagramIndex index(diagram);
  Json element = Json::Object();
  element.Add("id", Json::Text(diagram.id));
  element.Add("name", Json::Gbk(trade.Name));
  element.Add("description", Json::Gbk(trade.Desp));
  element.Add("segment", Json::Gbk(segment.Name));
  element.Add("function", Json::Gbk(TradeEntryName(trade).c_str()));
  AddPlace(locate, trade.Offset, &element);
  const StepTable* table = trade.Steps;
  const Step* first = table != nullptr ? FirstStep(*table) : nullptr;
  element.Add("first_step",
              first != nullptr ? Json::Number(first->Id) : Json::Null());
  Json steps = Json::Array();
  if (table != nullptr) {
    for (const Step* step : StepsInDocumentOrder(*table)) {
      steps.Push(StepJson(trade, *step, diagram, index, locate));
    }
  }
  element.Add("steps", std::move(steps));
  element.Add("findings", Findings(document.findings[number]));
  element.Add("errors", Errors(document.errors[number]));
  return element;
}

Json ComponentJson(const Component& component, const FlowDocument& document,
                   size_t number, const Locator& locate) {
  const Diagram& diagram = document.diagrams[number];
  const DiagramIndex index(diagram);
  Json element = Json::Object();
  element.Add("id", Json::Text(diagram.id));
  element.Add("name", Json::Gbk(component.RefImpl));
  element.Add("component", Json::Number(component.Id));
  element.Add("description", Json::Gbk(component.Desp));
  element.Add("usage", Json::Number(component.Usage));
  element.Add("function",
              Json::Gbk(component.RefImpl != nullptr
                            ? ComponentEntryName(component).c_str()
                            : nullptr));
  AddPlace(locate, component.Offset, &element);
  element.Add("nodes",
              component.UniqueName != nullptr && component.RefImpl != nullptr
                  ? NodesJson(component.Nodes, diagram.id,
                              ComponentNodePrefix(component), index, locate)
                  : Json::Array());
  element.Add("findings", Findings(document.findings[number]));
  element.Add("errors", Errors(document.errors[number]));
  return element;
}

Json SegmentJson(const Segment& segment, const FlowDocument& document,
                 size_t group, const Locator& locate) {
  Json element = Json::Object();
  element.Add("name", Json::Gbk(segment.Name));
  element.Add("description", Json::Gbk(segment.Desp));
  AddPlace(locate, segment.Offset, &element);
  Json functions = Json::Array();
  for (const PyFunction* function : InDocumentOrder(segment.PyFunctions)) {
    Json item = Json::Object();
    item.Add("name", Json::Gbk(function->Name));
    item.Add("description", Json::Gbk(function->Desp));
    item.Add("function",
             function->Name != nullptr
                 ? Json::Gbk(InlineFunctionName(function->Name).c_str())
                 : Json::Null());
    AddPlace(locate, function->Offset, &item);
    functions.Push(std::move(item));
  }
  element.Add("functions", std::move(functions));
  Json trades = Json::Array();
  for (size_t index : document.groups[group].diagrams) {
    trades.Push(Json::Text(document.diagrams[index].id));
  }
  element.Add("trades", std::move(trades));
  return element;
}

}  // namespace

void AddModelJson(const Project& project, const Locator& locate,
                  FlowDocument* document) {
  size_t group = 0;
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    document->groupJson.push_back(Serialized(
        SegmentJson(*segment, *document, group++, locate), kItemDepth));
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      const size_t number = document->diagramJson.size();
      document->diagramJson.push_back(Serialized(
          TradeJson(*trade, *segment, *document, number, locate), kItemDepth));
    }
  }
}

void AddModelJson(const Package& package, const Locator& locate,
                  FlowDocument* document) {
  document->groupJson.emplace_back();
  for (const Component* component :
       InDocumentOrder<Component>(package.Components, package.Count)) {
    const size_t number = document->diagramJson.size();
    document->diagramJson.push_back(Serialized(
        ComponentJson(*component, *document, number, locate), kItemDepth));
  }
}

std::string ModelJson(const FlowDocument& document, const std::string& path,
                      bool virtualMode, const std::vector<size_t>& chosen) {
  const bool project = document.kind == DocumentKind::kProject;
  Json top = Json::Object();
  top.Add("format", Json::Text("zemflow-model"));
  top.Add("version", Json::Number(kModelJsonVersion));
  top.Add("document", Json::Text(path));
  top.Add("kind", Json::Text(project ? "project" : "package"));
  top.Add("name", Json::Text(document.name));
  top.Add("description", Json::Text(document.description));
  top.Add("virtual", Json::Bool(virtualMode));
  std::vector<bool> isChosen(document.diagrams.size(), false);
  for (size_t index : chosen) isChosen[index] = true;
  const bool all = chosen.size() == document.diagrams.size();
  Json groups = Json::Array();
  Json diagrams = Json::Array();
  for (size_t group = 0; group < document.groups.size(); ++group) {
    bool any = all;
    for (size_t index : document.groups[group].diagrams) {
      if (!isChosen[index]) continue;
      any = true;
      diagrams.Push(Json::Written(document.diagramJson[index]));
    }
    if (project && any) groups.Push(Json::Written(document.groupJson[group]));
  }
  top.Add("segments", std::move(groups));
  top.Add(project ? "trades" : "components", std::move(diagrams));
  top.Add("findings", Findings(document.documentFindings));
  top.Add("errors", Errors(document.documentErrors));
  std::string out;
  top.Write(0, &out);
  return out + "\n";
}

}  // namespace zemc
