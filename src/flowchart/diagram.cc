/*
 * Turns a trade's steps or a component's node table into a flat Diagram of boxes, clusters and
 * edges that refer to each other by index. NodeDrawer handles one node table, and TradeDrawer runs
 * one for each step that has nodes, then links the steps. Boxes must exist before the edges that
 * use them, because an edge copies the ids of its ends, so both drawers work in two passes. Jumps
 * to something absent get marker boxes, created on first use. The result keeps raw pointers into
 * the model, which therefore has to outlive it.
 */
#include "flowchart/diagram.h"

#include <algorithm>
#include <map>

#include "base/source_encoding.h"
#include "model/document_order.h"
#include "checks/reachability.h"

namespace zemc {
namespace {

// Zero is a valid box index, so "no box" needs a value that no vector index can reach.
constexpr size_t kNoBox = static_cast<size_t>(-1);

struct KindWords {
  const char* token;
  const char* name;
};

// Rows are looked up by the numeric value of BoxKind, so they must stand in the enum's order. A
// kind added in the middle of the enum needs its row at the same place, or the later kinds take
// their neighbour's words.
constexpr KindWords kBoxWords[kBoxKindCount] = {
    {"entry", "entry"},
    {"true_exit", "true exit"},
    {"false_exit", "false exit"},
    {"list_call", "list call"},
    {"argument_call", "argument call"},
    {"component_call", "component call"},
    {"inline_call", "inline call"},
    {"placeholder", "placeholder"},
    {"exception_default", "exception default"},
    {"other_node", "node of an unknown type"},
    {"reference_step", "step calling a component"},
    {"empty_step", "step without nodes"},
    {"missing", "missing jump target"},
    {"start", "start"},
    {"end", "end"},
};

// Indexed by EdgeKind in the same way. The tokens also become part of edge ids, so changing one
// changes those ids.
constexpr KindWords kEdgeWords[kEdgeKindCount] = {
    {"jump", "jump on result code"},       {"handler", "exception handler"},
    {"true", "step ended True"},           {"false", "step ended False"},
    {"flow", "start or end of the trade"},
};

// Any type without a case of its own still gets a box, of kind kOtherNode, so no node is dropped
// from the picture.
BoxKind KindOfNode(uint32_t type) {
  switch (type) {
    case kEntryNode:
      return BoxKind::kEntry;
    case kTrueExitNode:
      return BoxKind::kTrueExit;
    case kFalseExitNode:
      return BoxKind::kFalseExit;
    case kListCallNode:
      return BoxKind::kListCall;
    case kArgCallNode:
      return BoxKind::kArgumentCall;
    case kComponentCallNode:
      return BoxKind::kComponentCall;
    case kInlineNode:
      return BoxKind::kInlineCall;
    case kPlaceholderNode:
      return BoxKind::kPlaceholder;
    case kExceptionDefaultNode:
      return BoxKind::kExceptionDefault;
    default:
      return BoxKind::kOtherNode;
  }
}

// What a node calls as the document wrote it; a debug node keeps no
// target, since it calls nothing.
std::string TargetOf(const Node& node) {
  if (node.IsDebug) return "debug stub";
  // Module "pkg" with Method "Debit" gives "pkg.Debit"; an empty Module gives just the method,
  // without a leading dot.
  std::string target = Utf8FromGbk(node.Module);
  if (!target.empty()) target += '.';
  return target + Utf8FromGbk(node.Method);
}

// Callers keep the returned index rather than a reference, since a later push_back may move the
// boxes in memory.
size_t AddBox(Diagram* diagram, DiagramBox box) {
  diagram->boxes.push_back(std::move(box));
  return diagram->boxes.size() - 1;
}

// Both indices must name boxes already added, because their ids are read here. Callers that need a
// cluster or step on the edge set it through edges.back() right after the call.
void AddEdge(Diagram* diagram, size_t from, size_t to, EdgeKind kind,
             std::string label, std::vector<uint32_t> codes = {}) {
  DiagramEdge edge;
  edge.head = diagram->boxes[to].id;
  // The kind is part of the id, as in "t4_s2_n5__jump__t4_s2_n2", so a jump and a handler between
  // the same two nodes stay distinct.
  edge.id = diagram->boxes[from].id + "__" + EdgeKindToken(kind) + "__" +
            edge.head;
  edge.codes = std::move(codes);
  edge.from = from;
  edge.to = to;
  edge.kind = kind;
  edge.label = std::move(label);
  diagram->edges.push_back(std::move(edge));
}

// The boxes of one node table, all inside `cluster`, and their jumps. A
// jump to a missing node goes to one red marker per missing Id.
class NodeDrawer {
 public:
  // `owner` is the id of the step or component holding the table.
  NodeDrawer(Diagram* diagram, const NodeTable& table, std::string owner,
             size_t cluster)
      : diagram_(diagram),
        table_(table),
        owner_(std::move(owner)),
        cluster_(cluster),
        boxOfId_(table.SlotCount, kNoBox) {}

  // Has to run before AddJumps and before the Head and tail queries, which all read the boxOfId_
  // entries filled here. With allUnreachable set, as for a step that is itself unreachable, every
  // node is marked whatever the reachability inside its table says.
  void AddBoxes(bool allUnreachable) {
    const std::vector<bool> reached = ReachableNodes(table_);
    for (uint32_t id = 0; id < table_.SlotCount; ++id) {
      const Node* node = NodeAt(&table_, id);
      if (node == nullptr) continue;
      DiagramBox box;
      box.id = NodeId(owner_, id);
      box.kind = KindOfNode(node->Type);
      box.cluster = cluster_;
      box.number = std::to_string(id);
      box.title = Utf8FromGbk(node->Desp);
      box.detail = TargetOf(*node);
      box.unreachable = allUnreachable || !reached[id];
      box.debugStub = node->IsDebug != 0;
      box.node = node;
      boxOfId_[id] = AddBox(diagram_, std::move(box));
      // Ids are walked upwards, so this is the lowest numbered node; it stands in as the head when
      // the table has no usable entry node.
      if (first_ == kNoBox) first_ = boxOfId_[id];
    }
  }

  void AddJumps() {
    for (uint32_t id = 0; id < table_.SlotCount; ++id) {
      const Node* node = NodeAt(&table_, id);
      if (node != nullptr) AddJumpsOf(*node);
    }
  }

  // The box a flow into this table arrives at, and the boxes a step that
  // ends True or False leaves from; kNoBox for an empty table.
  size_t Head() const { return BoxOf(EntryNode(table_), first_); }
  // With several true exits the one in the lowest slot wins: given exits 3 and 6, the True edge
  // leaves from 3. Without any, it leaves from the head.
  size_t TrueTail() const {
    for (uint32_t id = 0; id < table_.SlotCount; ++id) {
      const Node* node = NodeAt(&table_, id);
      if (node != nullptr && node->Type == kTrueExitNode) return boxOfId_[id];
    }
    return Head();
  }
  // Falls back to the head as well, so a step with at least one node always has a box for its
  // False edge.
  size_t FalseTail() const { return BoxOf(FalseExitNode(table_), Head()); }

 private:
  size_t BoxOf(const Node* node, size_t otherwise) const {
    // The writers call a node by its Id, so a later node stored under the
    // same Id is the one that runs.
    if (node == nullptr || NodeAt(&table_, node->Id) == nullptr) {
      return otherwise;
    }
    // Ids with a node in the table were given a box by AddBoxes, so this entry is a real index
    // once that has run.
    return boxOfId_[node->Id];
  }

  // Codes that go to the same node share one edge.
  void AddJumpsOf(const Node& node) {
    // The map gathers the codes of each target while `order` remembers which target came up first,
    // since iterating over the map would sort the edges by target Id. Codes 0 to 3 going to 4, 3,
    // 4, 8 give the order 4, 3, 8 with the labels "0,2", "1" and "3".
    std::map<uint32_t, std::vector<uint32_t>> codesByTarget;
    std::vector<uint32_t> order;
    const uint32_t codes = TakenJumpCodes(node);
    for (uint32_t code = 0; code < kLogicCodes; ++code) {
      // Bit `code` of the mask tells whether the node can take that code. The shift binds tighter
      // than the `&`, so this tests a single bit.
      if ((codes >> code & 1u) == 0 || !NamesJump(node, code, table_)) {
        continue;
      }
      std::vector<uint32_t>& taken = codesByTarget[node.Logic[code]];
      // An empty list means the target is new, so this check must come before the code is
      // appended.
      if (taken.empty()) order.push_back(node.Logic[code]);
      taken.push_back(code);
    }
    const size_t from = boxOfId_[node.Id];
    for (uint32_t target : order) {
      std::string label;
      for (uint32_t code : codesByTarget[target]) {
        label += (label.empty() ? "" : ",") + std::to_string(code);
      }
      // The codes are moved out only after the label was built from them; each target occurs once
      // in `order`, so the emptied list is not read again.
      AddEdge(diagram_, from, TargetBox(target), EdgeKind::kJump,
              std::move(label), std::move(codesByTarget[target]));
    }
    // The handler is drawn apart from the numbered jumps, with its own kind and no label, even if
    // a jump leads to the same node.
    if (InstallsHandler(node) && NamesJump(node, kHandlerCode, table_)) {
      AddEdge(diagram_, from, TargetBox(node.Logic[kHandlerCode]),
              EdgeKind::kHandler, "");
    }
  }

  // Returns the node's own box or, for an absent Id, a marker made on the first request and reused
  // by later jumps to that Id. The marker sits in the same cluster as the nodes that jump to it.
  size_t TargetBox(uint32_t id) {
    if (NodeAt(&table_, id) != nullptr) return boxOfId_[id];
    auto found = missing_.find(id);
    if (found != missing_.end()) return found->second;
    DiagramBox box;
    // The "_missing_n" part keeps the marker's id apart from the ids of real nodes.
    box.id = owner_ + "_missing_n" + std::to_string(id);
    box.kind = BoxKind::kMissing;
    box.cluster = cluster_;
    box.number = std::to_string(id);
    box.title = "no node " + box.number;
    return missing_[id] = AddBox(diagram_, std::move(box));
  }

  // Borrowed, not owned; the diagram and the table must both outlive the drawer.
  Diagram* diagram_;
  const NodeTable& table_;
  std::string owner_;
  size_t cluster_;
  std::vector<size_t> boxOfId_;
  size_t first_ = kNoBox;
  std::map<uint32_t, size_t> missing_;
};

// Where a step is entered and where it is left on True and on False.
struct StepEnds {
  // For a step drawn as one box all three are the same index and cluster stays 0.
  size_t head = kNoBox;
  size_t trueTail = kNoBox;
  size_t falseTail = kNoBox;
  size_t cluster = 0;  // 1 + cluster index when drawn as one
};

// A table can exist and still hold only empty slots. Such a step is drawn as one box, which also
// guarantees that NodeDrawer finds a head for every step drawn as a cluster.
bool HasNodes(const Step& step) {
  if (step.Nodes == nullptr) return false;
  for (uint32_t id = 0; id < step.Nodes->SlotCount; ++id) {
    if (NodeAt(step.Nodes, id) != nullptr) return true;
  }
  return false;
}

// Draws all steps first and the edges between them afterwards, since True and False may name a
// step that comes later in the document. Steps are keyed by address, so the pointers from the
// ordered list and from the jump slots must refer to the same objects.
class TradeDrawer {
 public:
  TradeDrawer(Diagram* diagram, const StepTable& steps)
      : diagram_(diagram), steps_(steps), reached_(ReachableSteps(steps)) {}

  void Draw() {
    const std::vector<const Step*> ordered = StepsInDocumentOrder(steps_);
    // Leaves the diagram without boxes, which BuildTradeDiagram turns into its message.
    if (ordered.empty()) return;
    for (const Step* step : ordered) ends_[step] = AddStep(*step);
    DiagramBox start;
    start.id = diagram_->id + "_start";
    start.kind = BoxKind::kStart;
    start.title = "start";
    const size_t startBox = AddBox(diagram_, std::move(start));
    // The trade calls its first step by Id, like every other step.
    const StepEnds& first = ends_[steps_.Slots[steps_.Entry->Id]];
    AddEdge(diagram_, startBox, first.head, EdgeKind::kFlow, "");
    // AddEdge has just appended the start edge, so back() is that edge. A cluster of 0 leaves it
    // running to the box itself.
    diagram_->edges.back().headCluster = first.cluster;
    for (const Step* step : ordered) AddStepEdges(*step);
  }

 private:
  StepEnds AddStep(const Step& step) {
    const std::string id = StepId(step.Id);
    const bool unreachable = !reached_[step.Id];
    // Nodes take precedence: a step that has them is drawn as a cluster even if HasRef is set.
    if (!HasNodes(step)) return AddStepBox(step, id, unreachable);
    DiagramCluster cluster;
    cluster.id = id;
    cluster.number = std::to_string(step.Id);
    cluster.title = Utf8FromGbk(step.Desp);
    cluster.unreachable = unreachable;
    cluster.step = &step;
    diagram_->clusters.push_back(std::move(cluster));
    StepEnds ends;
    // Read after the push, the size is the new cluster's index plus one, the form
    // DiagramBox::cluster expects; the first cluster gives 1.
    ends.cluster = diagram_->clusters.size();
    NodeDrawer nodes(diagram_, *step.Nodes, id, ends.cluster);
    nodes.AddBoxes(unreachable);
    nodes.AddJumps();
    ends.head = nodes.Head();
    ends.trueTail = nodes.TrueTail();
    ends.falseTail = nodes.FalseTail();
    return ends;
  }

  StepEnds AddStepBox(const Step& step, const std::string& id,
                      bool unreachable) {
    DiagramBox box;
    box.id = id;
    box.kind = step.HasRef ? BoxKind::kReferenceStep : BoxKind::kEmptyStep;
    box.number = std::to_string(step.Id);
    box.title = Utf8FromGbk(step.Desp);
    if (step.HasRef) {
      box.detail = Utf8FromGbk(step.RefModule);
      if (!box.detail.empty()) box.detail += '.';
      box.detail += Utf8FromGbk(step.RefMethod);
    }
    box.unreachable = unreachable;
    box.step = &step;
    StepEnds ends;
    ends.head = ends.trueTail = ends.falseTail =
        AddBox(diagram_, std::move(box));
    return ends;
  }

  // A final step ends the trade; otherwise True and False each go to the
  // step they name, to the end when they name none (0 without a step 0),
  // or to a marker when the step they name is missing.
  void AddStepEdges(const Step& step) {
    const StepEnds& ends = ends_[&step];
    if (step.IsFinal) {
      // A final step gets this single edge, and its True and False values are not looked at.
      AddEdge(diagram_, ends.trueTail, End(step), EdgeKind::kFlow, "");
      diagram_->edges.back().tailCluster = ends.cluster;
      diagram_->edges.back().step = &step;
      return;
    }
    AddStepJump(step, ends.trueTail, step.True, step.TrueSlot, EdgeKind::kTrue);
    AddStepJump(step, ends.falseTail, step.False, step.FalseSlot,
                EdgeKind::kFalse);
  }

  // Draws the True or False edge of a step that is not final. `slot` decides the target; `value`
  // matters only when the slot leads nowhere, where 9 gives a "no step 9" marker and 0 gives the
  // step's own end.
  void AddStepJump(const Step& step, size_t tail, uint32_t value,
                   Step* const* slot, EdgeKind kind) {
    const StepEnds& from = ends_[&step];
    const Step* target = StepJumpTarget(slot);
    size_t head = kNoBox;
    size_t headCluster = 0;
    if (target != nullptr) {
      const StepEnds& to = ends_[target];
      head = to.head;
      headCluster = to.cluster;
    } else {
      head = value != 0 ? MissingStep(value) : End(step);
    }
    DiagramEdge edge;
    // Unlike AddEdge, this names the target step rather than the entry box inside it, and the edge
    // id starts with the step's id rather than the tail's. A marker has no step, so its box id is
    // used.
    edge.head =
        target != nullptr ? StepId(target->Id) : diagram_->boxes[head].id;
    edge.id = StepId(step.Id) + "__" + EdgeKindToken(kind) + "__" + edge.head;
    edge.from = tail;
    edge.to = head;
    edge.kind = kind;
    edge.label = kind == EdgeKind::kTrue ? "True" : "False";
    edge.step = &step;
    // A step that jumps to itself keeps its edge inside its own border.
    if (target != &step) {
      edge.tailCluster = from.cluster;
      edge.headCluster = headCluster;
    }
    diagram_->edges.push_back(std::move(edge));
  }

  // Each step that ends the trade has an end of its own: one end shared by
  // every step would pull edges across the whole trade, which Graphviz
  // lays out in time growing with the square of the trade.
  size_t End(const Step& step) {
    auto found = endOf_.find(&step);
    if (found != endOf_.end()) return found->second;
    DiagramBox box;
    box.id = StepId(step.Id) + "_end";
    box.kind = BoxKind::kEnd;
    box.title = "end";
    return endOf_[&step] = AddBox(diagram_, std::move(box));
  }

  // One marker serves the whole trade, so several steps naming the same absent Id all point at it.
  // It belongs to no cluster.
  size_t MissingStep(uint32_t id) {
    auto found = missing_.find(id);
    if (found != missing_.end()) return found->second;
    DiagramBox box;
    box.id = diagram_->id + "_missing_s" + std::to_string(id);
    box.kind = BoxKind::kMissing;
    box.number = std::to_string(id);
    box.title = "no step " + box.number;
    return missing_[id] = AddBox(diagram_, std::move(box));
  }

  // The qualification is needed because this member hides the free function of the same name.
  std::string StepId(uint32_t id) const { return zemc::StepId(diagram_->id, id); }

  Diagram* diagram_;
  const StepTable& steps_;
  std::vector<bool> reached_;
  std::map<const Step*, StepEnds> ends_;
  std::map<uint32_t, size_t> missing_;
  std::map<const Step*, size_t> endOf_;
};

Diagram NewDiagram(std::string id, const char* name, const char* description,
                   const void* owner) {
  Diagram diagram;
  diagram.id = std::move(id);
  diagram.name = Utf8FromGbk(name);
  diagram.description = Utf8FromGbk(description);
  diagram.owner = owner;
  return diagram;
}

}  // namespace

// A missing step table and a table that yields no steps both end with no boxes, so the message
// depends on the boxes alone.
Diagram BuildTradeDiagram(const Trade& trade, uint32_t number) {
  Diagram diagram =
      NewDiagram(TradeId(number), trade.Name, trade.Desp, &trade);
  if (trade.Steps != nullptr) TradeDrawer(&diagram, *trade.Steps).Draw();
  if (diagram.boxes.empty()) diagram.nothingToDraw = "This trade has no steps.";
  return diagram;
}

Diagram BuildComponentDiagram(const Component& component, uint32_t number) {
  Diagram diagram =
      NewDiagram(ComponentId(number), component.RefImpl, component.Desp,
                 &component);
  if (component.Nodes != nullptr) {
    // The diagram's id serves as owner and the cluster is 0, so the nodes lie at top level with
    // ids such as "c2_n1".
    NodeDrawer nodes(&diagram, *component.Nodes, diagram.id, 0);
    nodes.AddBoxes(false);
    nodes.AddJumps();
  }
  if (diagram.boxes.empty()) {
    diagram.nothingToDraw = "This component has no nodes.";
  }
  return diagram;
}

// `kind` must be one of the enumerators, as it is used directly as the row number. The string
// returned is a literal and stays valid for the whole run.
const char* BoxKindToken(BoxKind kind) {
  return kBoxWords[static_cast<size_t>(kind)].token;
}
const char* BoxKindName(BoxKind kind) {
  return kBoxWords[static_cast<size_t>(kind)].name;
}
const char* EdgeKindToken(EdgeKind kind) {
  return kEdgeWords[static_cast<size_t>(kind)].token;
}
const char* EdgeKindName(EdgeKind kind) {
  return kEdgeWords[static_cast<size_t>(kind)].name;
}

}  // namespace zemc
