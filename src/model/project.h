// The model of a Project document: plain records allocated zero-filled from
// the compiler's BlockPool. Field names are the names of the document's
// elements. Lists hold their newest member first, so every later stage sees
// members in the reverse of document order. Jump targets stay Ids and are
// resolved through slot tables when the script is written; an empty slot
// means no target.
#ifndef ZEMC_MODEL_PROJECT_H_
#define ZEMC_MODEL_PROJECT_H_

#include <cstdint>

namespace zemc {

constexpr uint32_t kStepSlots = 128;     // step Ids 0 to 126
constexpr uint32_t kStepIdLimit = 127;
constexpr uint32_t kNodeIdLimit = 1023;  // node Ids 0 to 1022
constexpr uint32_t kNodeSlots = 1024;    // a Logic value at or above addresses no slot
constexpr uint32_t kMaxArgs = 32;
constexpr uint32_t kMaxDebugCodes = 64;
constexpr uint32_t kLogicCodes = 8;

// Node Types by their number in the document.
enum NodeType : uint32_t {
  kListCallNode = 1,
  kEntryNode = 2,
  kTrueExitNode = 3,
  kFalseExitNode = 4,
  kInlineNode = 5,
  kExceptionDefaultNode = 6,
  kComponentCallNode = 7,
  kPlaceholderNode = 8,
  kArgCallNode = 11,
};

// The record made from every container counted by `Total`.
template <class T>
struct MemberList {
  uint32_t Total;  // the container's Total value
  uint32_t Count;  // members read
  T* First;        // newest member; each member's Next is the one before it
};

struct ImportEntry {
  uint32_t IsEntry;  // 1: import the component entry of Method
  char* Module;      // the registering step's or node's own strings
  char* Method;
  ImportEntry* Next;  // registered before this one
};

struct Node {
  uint32_t Present;  // 1 once stored in its table; writers skip others
  uint32_t Offset;   // where its start tag stands in the loaded text
  uint32_t End;     // past its end tag
  uint32_t Id;
  char* Desp;
  uint32_t HasTarget;  // Target split into Module and Method
  char* Module;        // before the first '.', null without one
  char* Method;        // after the first '.', or the whole Target
  uint32_t Type;
  int32_t Level;
  int32_t Style;
  uint32_t IsDebug;
  uint32_t DebugResult;
  char* DebugReturn;
  uint32_t DebugCodeCount;  // never more than the texts held
  char** DebugCodes;        // pooled array of DebugCodeCount texts
  uint32_t InArgCount;
  char** InArgs;  // pooled array of InArgCount texts (at most 32)
  // Where each text of the user's Python that the node's function gets
  // stands: the Code elements of a debug stub, else the Arg elements of
  // InArgs. Null unless the migration checks (-p3 with -w) name them.
  uint32_t* UserCodeOffsets;
  uint32_t OutArgCount;
  char** OutArgs;  // pooled array of OutArgCount texts; an entry may be null
  uint32_t NoLogic;  // all eight Logic values are 0
  Node* Replaced;    // the node of the same Id its slot held before
  uint32_t Logic[kLogicCodes];  // next node Id per result code 0 to 7
};

// The nodes of one step or component. Slots are sized to the highest Id
// stored, not to all 1024 possible Ids: most tables hold a handful.
struct NodeTable {
  uint32_t NodeTotal;
  uint32_t Count;  // nodes read, replaced ones included
  uint32_t Ready;  // 1 once created
  Node* Entry;             // the Type-2 node
  Node* ExceptionDefault;  // the Type-6 node
  Node* FalseExit;         // the first Type-4 node read
  uint32_t SlotCount;      // Ids below this may hold a node
  Node** Slots;            // indexed by node Id
};

// The node stored under an Id, or null: an empty slot, an Id beyond the
// table, or a node that was never completed.
inline Node* NodeAt(const NodeTable* table, uint32_t id) {
  if (table == nullptr || id >= table->SlotCount) return nullptr;
  Node* node = table->Slots[id];
  return node != nullptr && node->Present ? node : nullptr;
}

struct Step {
  uint32_t Index;    // position among the Step elements
  uint32_t Offset;   // where its start tag stands in the loaded text
  uint32_t End;     // past its end tag
  uint32_t IsFinal;  // True and False are both 0
  uint32_t Quote;
  uint32_t Usage;
  uint32_t Id;
  char* Desp;
  uint32_t HasRef;  // implemented by the component named in RefImpl
  char* RefModule;
  char* RefMethod;
  uint32_t True;
  Step** TrueSlot;
  uint32_t False;
  Step** FalseSlot;
  NodeTable* Nodes;  // null unless Usage is 1 and the nodes were read
  Step* Replaced;    // the step of the same Id its slot held before
};

struct StepTable {
  uint32_t Total;
  uint32_t Count;
  Step* Entry;  // the first step read, whatever its Id
  Step* Slots[kStepSlots];
};

struct Field {
  char* Name;
  char* Outside;
  char* Desp;
  int32_t Type;
  int32_t Length;
  int32_t Optional;
  char* Default;
  Field* Next;
};

struct Context {
  int32_t Id;
  char* Desp;  // null when absent
  MemberList<Field>* Request;
  MemberList<Field>* Respon;
  Context* Next;
};

struct Trade {
  uint32_t Index;
  uint32_t Offset;  // where its start tag stands in the loaded text
  uint32_t End;     // past its end tag
  char* Name;
  char* Desp;
  char* CreateDate;
  char* ModifyDate;
  MemberList<Context>* RefDicts;
  StepTable* Steps;
  ImportEntry* StepImports;
  ImportEntry* NodeImports;
  Trade* Next;
};

struct PyFunction {
  uint32_t Index;
  uint32_t Offset;  // where its start tag stands in the loaded text
  uint32_t End;     // past its end tag
  char* Name;
  char* Desp;
  char* CreateDate;
  char* ModifyDate;
  char* Data;  // the decoded Python source
  uint32_t DataOffset;  // where the Data element stands
  PyFunction* Next;
};

struct Segment {
  uint32_t Index;
  uint32_t Offset;  // where its start tag stands in the loaded text
  char* Name;
  char* Desp;
  MemberList<PyFunction>* PyFunctions;
  MemberList<Trade>* TFDS;
  Segment* Next;
};

struct ProjectHead {
  uint32_t Offset;  // the root element's start tag
  char* Name;
  char* Desp;
  char* Author;
  char* CreateDate;
  char* ModifyDate;
};

struct Project {
  ProjectHead* Head;
  MemberList<Segment>* Segments;
};

}  // namespace zemc

#endif  // ZEMC_MODEL_PROJECT_H_
