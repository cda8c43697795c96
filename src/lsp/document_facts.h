// What the editor features ask of one compiled document: every element of
// its model by the place of its start tag, the jumps between them, and the
// calls it makes, found in one walk of the model.
#ifndef ZEMC_LSP_DOCUMENT_FACTS_H_
#define ZEMC_LSP_DOCUMENT_FACTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/package.h"
#include "model/project.h"

namespace zemc {

enum class ElementKind {
  kProject,
  kSegment,
  kTrade,
  kStep,
  kNode,
  kPyFunction,
  kPackage,
  kComponent,
};

struct ElementFact {
  ElementKind kind;
  uint32_t offset;  // the '<' of its start tag in the loaded text
  // The record: a Segment, Trade, Step, Node, PyFunction or Component
  // (null for the document's root).
  const void* record = nullptr;
  // For a node its Step or Component, for a step its Trade, for a trade
  // or PyFunction its Segment.
  const void* owner = nullptr;
  ElementKind ownerKind = ElementKind::kProject;
  // The trade a step or a node of a trade belongs to.
  const void* trade = nullptr;
  // The node table a node belongs to; a step's table of steps.
  const NodeTable* nodes = nullptr;
  const StepTable* steps = nullptr;
};

// One place a jump or call names another element.
struct Jump {
  uint32_t from;  // the '<' of the node or step that jumps
  uint32_t code;  // RETn's n; for a step 1 for True, 0 for False
  uint32_t to;    // the '<' of the node or step it reaches
};

struct Call {
  uint32_t from;        // the '<' of the calling node or step
  // Views of the model's own texts, which live as long as the facts.
  std::string_view module;  // "" for a PyFunction or a function of the script
  std::string_view name;    // the function, component or PyFunction (GBK)
  uint32_t type;        // the node's Type; 7 for a step's RefImpl
};

class DocumentFacts {
 public:
  void Build(const Project& project);
  void Build(const Package& package, const std::string& module);

  const std::vector<ElementFact>& elements() const { return elements_; }
  // The element whose start tag is at `offset`, or null.
  const ElementFact* At(uint32_t offset) const;
  const std::vector<Jump>& jumps() const { return jumps_; }
  const std::vector<Call>& calls() const { return calls_; }
  // The PyFunction the script keeps for a name (the first), or null.
  const PyFunction* PyFunctionNamed(const std::string& name) const;
  // The component the module's COMP_<name>_ENTRY is (the first), or null.
  const Component* ComponentNamed(const std::string& name) const;
  // The module a package's script is imported as.
  const std::string& module() const { return module_; }

 private:
  void Add(ElementFact fact);
  void Sort();
  void AddNodes(const NodeTable* table, const void* owner,
                ElementKind ownerKind, const void* trade);
  void AddNodeJumps(const Node& node, const NodeTable& table);

  std::vector<ElementFact> elements_;
  // (offset, index into elements_), sorted by offset.
  std::vector<std::pair<uint32_t, uint32_t>> byOffset_;
  std::vector<Jump> jumps_;
  std::vector<Call> calls_;
  std::unordered_map<std::string, const PyFunction*> pyFunctions_;
  std::unordered_map<std::string, const Component*> components_;
  std::string module_;
};

}  // namespace zemc

#endif  // ZEMC_LSP_DOCUMENT_FACTS_H_
