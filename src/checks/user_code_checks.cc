/*
 * Scans the Python texts held in a project's or package's model and turns each construct found
 * into a Finding. Both entry points walk the model in the same way: they create a UserCodeChecks,
 * feed it texts through Check or CheckNodes, and finish with InDocumentOrder, which sorts what was
 * gathered and moves it out. One scanner and one list of findings serve the whole walk.
 * MergeFindings joins such a list to another that is already sorted by offset.
 */
#include "checks/user_code_checks.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "diag/messages.h"
#include "model/document_order.h"
#include "model/identity.h"
#include "pycode/migration_scan.h"

namespace zemc {
namespace {

// The warning of each construct, in the order of Construct.
constexpr MessageOf<const char*, uint32_t> kWarningOf[] = {
    Msg::kPy3PrintStatement,   Msg::kPy3ExceptComma,
    Msg::kPy3RaiseComma,       Msg::kPy3Backticks,
    Msg::kPy3OldNotEqual,      Msg::kPy3OldOctal,
    Msg::kPy3LongSuffix,       Msg::kPy3UrPrefix,
    Msg::kPy3ExecStatement,    Msg::kPy3MixedIndent,
    Msg::kPy3BrokenUnicodeEscape, Msg::kPy3UnicodeLiteral,
    Msg::kPy3UnicodeEscape,    Msg::kPy3Round,
    Msg::kPy3KeysAsList,       Msg::kPy3HasKey,
    Msg::kPy3Xrange,           Msg::kPy3IterItems,
    Msg::kPy3IterValues,       Msg::kPy3IterKeys,
    Msg::kPy3Basestring,       Msg::kPy3UnicodeName,
    Msg::kPy3LongName,         Msg::kPy3RawInput,
    Msg::kPy3CmpArgument,      Msg::kPy3MessageAttribute,
    Msg::kPy3PrintChevron,
};
// Check indexes the table by a construct's numeric value. This assertion catches a missing or
// surplus row but not two rows swapped, so a new construct needs its message at the matching
// position.
static_assert(std::size(kWarningOf) == kConstructCount,
              "a warning for every construct");

const char* TextOf(const char* text) { return text != nullptr ? text : ""; }

class UserCodeChecks {
 public:
  // One text of the script, found at `offset`; `name()` gives what the
  // lines call it, made only when there is something to say.
  template <class Name>
  void Check(const char* text, uint32_t offset, CodeForm form,
             const void* owner, const Name& name) {
    const std::vector<ConstructAt>& found = scanner_.Scan(TextOf(text), form);
    if (found.empty()) return;
    const std::string named = name();
    for (const ConstructAt& at : found) {
      const Msg id = kWarningOf[static_cast<uint32_t>(at.construct)].id();
      const diag::MessageSpec& spec = diag::SpecOf(id);
      findings_.push_back({spec.projectCode, offset,
                           diag::FormatTextOf(&spec, named.c_str(), at.line),
                           owner, id, offset});
    }
  }

  // The texts a node's function gets: a debug stub of virtual mode runs
  // its code lines in place of the call; a call passes its arguments.
  void CheckNode(const Node& node, const std::string& owner,
                 const void* ownerRecord) {
    const bool stub = node.IsDebug != 0;
    if (!stub && node.Type != kListCallNode && node.Type != kArgCallNode) {
      return;
    }
    // The argument count is capped at kMaxArgs before it bounds the loop; DebugCodeCount is taken
    // as it is and has to match the length of DebugCodes.
    const uint32_t count =
        stub ? node.DebugCodeCount : std::min(node.InArgCount, kMaxArgs);
    char* const* texts = stub ? node.DebugCodes : node.InArgs;
    // UserCodeOffsets runs parallel to the chosen texts: entry i places texts[i]. A node without
    // offsets is passed over, as its findings would have no place. A null text is scanned as an
    // empty one.
    for (uint32_t i = 0; i < count && node.UserCodeOffsets != nullptr; ++i) {
      Check(texts[i], node.UserCodeOffsets[i],
            stub ? CodeForm::kStatements : CodeForm::kExpression, ownerRecord,
            [&] { return UserCodeLabel(NodeLabel(owner, node.Id), stub, i); });
    }
  }

  void CheckNodes(const NodeTable* table, const std::string& name,
                  const void* owner) {
    // A missing table counts as one without nodes, and empty slots are skipped below.
    if (table == nullptr || table->Entry == nullptr) return;
    for (uint32_t id = 0; id < table->SlotCount; ++id) {
      const Node* node = NodeAt(table, id);
      if (node != nullptr) CheckNode(*node, name, owner);
    }
  }

  std::vector<Finding> InDocumentOrder() {
    // Nodes are visited by id, which need not follow their position: if node 1 stands at offset
    // 900 and node 2 at 400, the finding at 400 must come first. The sort has to be stable so that
    // hits within one text stay in scan order.
    std::stable_sort(
        findings_.begin(), findings_.end(),
        [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    // A member is not moved by a plain return, hence the explicit move. It gives the list away, so
    // this must be the last call on the object.
    return std::move(findings_);
  }

 private:
  MigrationScanner scanner_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckProjectUserCode(const Project& project) {
  UserCodeChecks checks;
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    for (const PyFunction* f : InDocumentOrder(segment->PyFunctions)) {
      // The owner is null because an inline function belongs to the segment and not to a trade;
      // findings in nodes carry their trade.
      checks.Check(f->Data, f->DataOffset, CodeForm::kStatements, nullptr,
                   [f] { return PyFunctionLabel(f->Name); });
    }
    for (const Trade* trade : InDocumentOrder(segment->TFDS)) {
      if (trade->Steps == nullptr) continue;
      const std::string tradeLabel = TradeLabel(trade->Name);
      for (const Step* step : trade->Steps->Slots) {
        if (step == nullptr) continue;
        // The label names the step, while the recorded owner is the trade around it.
        checks.CheckNodes(step->Nodes, StepLabel(tradeLabel, step->Id), trade);
      }
    }
  }
  return checks.InDocumentOrder();
}

std::vector<Finding> CheckPackageUserCode(const Package& package) {
  UserCodeChecks checks;
  for (const Component* component :
       InDocumentOrder<Component>(package.Components, package.Count)) {
    checks.CheckNodes(component->Nodes, ComponentLabel(component->RefImpl),
                      component);
  }
  return checks.InDocumentOrder();
}

std::vector<Finding> MergeFindings(std::vector<Finding> flow,
                                   std::vector<Finding> userCode) {
  std::vector<Finding> merged;
  merged.reserve(flow.size() + userCode.size());
  // Both inputs must already be sorted by offset. Flow offsets 10 and 40 with user code offsets 10
  // and 20 give flow 10, user 10, user 20, flow 40. The comparison reads only offsets, and the
  // move iterators spare copying the texts.
  std::merge(std::make_move_iterator(flow.begin()),
             std::make_move_iterator(flow.end()),
             std::make_move_iterator(userCode.begin()),
             std::make_move_iterator(userCode.end()), std::back_inserter(merged),
             [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
  return merged;
}

}  // namespace zemc
