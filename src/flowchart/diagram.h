// The picture of one trade or component as plain data: which boxes, which
// edges between them, which steps group the boxes. Built from the model and
// the jump rules of model/jump_rules.h, so a diagram shows exactly the paths the
// written script takes; laying it out is the renderer's business.
#ifndef ZEMC_FLOWCHART_DIAGRAM_H_
#define ZEMC_FLOWCHART_DIAGRAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/identity.h"
#include "model/project.h"
#include "model/package.h"

namespace zemc {

enum class BoxKind : uint8_t {
  // A node, by its Type.
  kEntry,
  kTrueExit,
  kFalseExit,
  kListCall,
  kArgumentCall,
  kComponentCall,
  kInlineCall,
  kPlaceholder,
  kExceptionDefault,
  kOtherNode,  // a Type no writer knows
  // A whole step drawn as one box.
  kReferenceStep,  // implemented by the component it names
  kEmptyStep,      // no nodes to draw
  // Markers.
  kMissing,  // where a jump names a node or step that is not there
  kStart,    // where a trade starts
  kEnd,      // where it ends
};
constexpr size_t kBoxKindCount = static_cast<size_t>(BoxKind::kEnd) + 1;

enum class EdgeKind : uint8_t {
  kJump,     // a node's result code to the next node
  kHandler,  // the exception default's failure handler
  kTrue,     // a step that ended True to the next step
  kFalse,    // a step that ended False to the next step
  kFlow,     // from the start marker, or a final step to the end
};
constexpr size_t kEdgeKindCount = static_cast<size_t>(EdgeKind::kFlow) + 1;

// How many times the tests took a box, step or edge, as a coverage file
// counts them; kNotCounted when no file was read or it does not count it.
constexpr int64_t kNotCounted = -1;

// Texts are UTF-8; ids are unique within a whole page (they prefix every
// box with the diagram's own id).
struct DiagramBox {
  std::string id;
  BoxKind kind = BoxKind::kOtherNode;
  size_t cluster = 0;  // 1 + index in Diagram::clusters; 0: at top level
  std::string number;  // the node or step Id as written
  std::string title;   // the description
  std::string detail;  // what it calls, or what is missing
  bool unreachable = false;
  bool debugStub = false;  // runs a debug stub (read in virtual mode)
  // What the box draws: a node, or a step drawn as one box; null for a
  // marker.
  const Node* node = nullptr;
  const Step* step = nullptr;
  size_t findings = 0;  // how many findings are about it
  int64_t hits = kNotCounted;
};

// A step drawn with its nodes inside.
struct DiagramCluster {
  std::string id;
  std::string number;  // the step Id
  std::string title;   // the step's description
  bool unreachable = false;
  const Step* step = nullptr;
  size_t findings = 0;
  int64_t hits = kNotCounted;
};

struct DiagramEdge {
  std::string id;
  size_t from = 0;  // box indices
  size_t to = 0;
  EdgeKind kind = EdgeKind::kJump;
  std::string label;  // the result codes, or True / False
  std::vector<uint32_t> codes;  // a jump's result codes
  // The id of what the edge leads to: its head box, or the step drawn
  // around it for a step's True or False.
  std::string head;
  // Between steps an edge runs from a step's border to a step's border:
  // 1 + the cluster index it is clipped at, or 0.
  size_t tailCluster = 0;
  size_t headCluster = 0;
  // The step whose True, False or end of the trade the edge draws; null
  // for the other edges.
  const Step* step = nullptr;
  int64_t hits = kNotCounted;
};

// How much of a diagram the tests reached, of all there is to reach.
struct Reached {
  size_t reached = 0;
  size_t all = 0;
};

struct DiagramCoverage {
  bool shown = false;  // a coverage file counted the diagram
  Reached steps;
  Reached nodes;
  Reached jumps;
};

struct Diagram {
  std::string id;    // the trade's or component's id (model/identity.h)
  std::string name;  // the trade Name or the component RefImpl
  std::string description;
  const void* owner = nullptr;  // the Trade or Component drawn
  // Why there is nothing to draw, in words ("" when there is): a picture
  // with nothing in it would look like a drawing that failed.
  std::string nothingToDraw;
  std::vector<DiagramCluster> clusters;
  std::vector<DiagramBox> boxes;
  std::vector<DiagramEdge> edges;
  DiagramCoverage coverage;
};

// `number` counts trades (or components) in document order from 1 and
// makes the ids. A trade read in virtual mode shows its debug stubs.
Diagram BuildTradeDiagram(const Trade& trade, uint32_t number);
Diagram BuildComponentDiagram(const Component& component, uint32_t number);

// A kind as one word for ids and style classes ("list_call"), and as the
// legend names it ("list call").
const char* BoxKindToken(BoxKind kind);
const char* BoxKindName(BoxKind kind);
const char* EdgeKindToken(EdgeKind kind);
const char* EdgeKindName(EdgeKind kind);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_DIAGRAM_H_
