/*
 * Connects the server's documents to the edit code. EditTargetOf and WorkspaceTargets open
 * documents for editing from the text the server holds, SubjectAt finds which element the cursor
 * names, and CheckedWorkspaceEdit turns the collected replacements into the JSON edit for the
 * editor. Before that it compiles every changed document as it was and as it would be, and a
 * difference that CompareOutcomes reports refuses the request. Refusals are thrown as
 * RequestError, so a refused request yields no partial edit.
 */
#include "lsp/edit_bridge.h"

#include "edit/edit_check.h"
#include "lsp/compiled_document.h"
#include "lsp/method_table.h"
#include "lsp/server.h"
#include "model/project.h"

namespace zemc {
namespace {

using nlohmann::json;

// Both ends count, so a cursor just behind the last character still hits: a value at 10 to 14
// takes offsets 10 through 14.
bool Within(uint32_t offset, const ValuePlace& value) {
  return value.present() && offset >= value.range.begin &&
         offset <= value.range.end;
}

// The range and text are those under the cursor, while `what` names the element meant. For a jump
// or a call these are different places in the document.
void Take(const ValuePlace& value, ElementRef what, RenameSubject* subject) {
  subject->what = std::move(what);
  subject->range = value.range;
  subject->current = value.text;
}

// -1 marks a part that does not apply: a trade has neither step nor node, and a component's node
// has no step.
ElementRef Ref(ElementRef::Kind kind, const std::string& owner,
               int64_t step = -1, int64_t node = -1) {
  ElementRef ref;
  ref.kind = kind;
  ref.owner = owner;
  ref.step = step;
  ref.node = node;
  return ref;
}

// A call of a component, "module.C": the subject is C, its part after the
// '.'.
bool ComponentCall(const ValuePlace& value, RenameSubject* subject) {
  // The split is at the first dot. For "mod.Foo" starting at 100 the dot is at 3, so the subject
  // is "Foo" and its range starts at 104. The cursor may be on the module part too; the subject is
  // still the component. Nothing after the dot, or no dot, gives false.
  const size_t dot = value.text.find('.');
  if (dot == std::string::npos || dot + 1 >= value.text.size()) return false;
  subject->what = Ref(ElementRef::Kind::kComponent, value.text.substr(dot + 1));
  subject->range = {static_cast<uint32_t>(value.range.begin + dot + 1),
                    value.range.end};
  subject->current = value.text.substr(dot + 1);
  return true;
}

bool HasId(const std::vector<NodePlace>& nodes, int64_t id) {
  for (const NodePlace& node : nodes) {
    if (node.id.Number() == id) return true;
  }
  return false;
}

// A node list: a node's Id, a jump to a node of the list, a call target.
bool InNodes(const NodeListPlace& list, uint32_t offset, ElementRef owner,
             RenameSubject* subject) {
  // `owner` arrives with the trade and step, or the component, already filled in; only the node
  // number is added here. The subject may have been written even when the result is false, so
  // callers read it only after true.
  for (const NodePlace& node : list.nodes) {
    ElementRef ref = owner;
    ref.kind = ElementRef::Kind::kNode;
    if (Within(offset, node.id)) {
      ref.node = node.id.Number();
      Take(node.id, ref, subject);
      return ref.node >= 0;
    }
    for (const ValuePlace& jump : node.jumps) {
      if (!Within(offset, jump)) continue;
      ref.node = jump.Number();
      // A jump can be renamed only if it leads to a node of this same list. With Ids 0, 1 and 2, a
      // jump to 2 is taken, while 0 and 9 are turned down. A node's own Id may be 0.
      if (ref.node <= 0 || !HasId(list.nodes, ref.node)) return false;
      Take(jump, ref, subject);
      return true;
    }
    if (!Within(offset, node.target)) continue;
    // An inline node's target is the PyFunction's bare name, so the whole value is the subject. A
    // component call goes through the split at the dot, and other node types offer nothing to
    // rename.
    if (node.type.Number() == kInlineNode) {
      Take(node.target, Ref(ElementRef::Kind::kPyFunction, node.target.text),
           subject);
      return true;
    }
    return node.type.Number() == kComponentCallNode &&
           ComponentCall(node.target, subject);
  }
  return false;
}

bool InTrade(const TradePlace& trade, uint32_t offset, RenameSubject* subject) {
  const std::string& name = trade.name.text;
  if (Within(offset, trade.name)) {
    Take(trade.name, Ref(ElementRef::Kind::kTrade, name), subject);
    return true;
  }
  for (const StepPlace& step : trade.stepList) {
    const int64_t id = step.id.Number();
    if (Within(offset, step.id)) {
      Take(step.id, Ref(ElementRef::Kind::kStep, name, id), subject);
      return id >= 0;
    }
    for (const ValuePlace* jump : {&step.onTrue, &step.onFalse}) {
      if (!Within(offset, *jump)) continue;
      const int64_t to = jump->Number();
      bool known = false;
      // Looks through the whole trade, since a step may jump forward to one that is listed later.
      for (const StepPlace& other : trade.stepList) known |= other.id.Number() == to;
      if (to <= 0 || !known) return false;
      Take(*jump, Ref(ElementRef::Kind::kStep, name, to), subject);
      return true;
    }
    if (Within(offset, step.refImpl)) return ComponentCall(step.refImpl, subject);
    // Nodes are identified through their step's Id, so those of a step without a usable Id cannot
    // be a subject.
    if (id >= 0 &&
        InNodes(step.nodes, offset, Ref(ElementRef::Kind::kNode, name, id), subject)) {
      return true;
    }
  }
  return false;
}

// Does not return, so the code after a call to it runs only when nothing was refused.
void Refuse(const std::string& why) { throw RequestError{kRequestFailed, why}; }

}  // namespace

// Throws when the document cannot be opened for editing. The target only borrows the Document,
// which must outlive it, but owns the EditedDocument on the heap, so its address holds when
// targets are moved in a vector.
EditTarget EditTargetOf(Document& document) {
  EditTarget target;
  target.document = &document;
  target.edited = std::make_unique<EditedDocument>();
  std::string why;
  if (!OpenEditedDocument(document.path(), document.text(), target.edited.get(),
                          &why)) {
    Refuse(why);
  }
  // The editor's text is UTF-8, whatever the file says.
  target.edited->utf8 = true;
  return target;
}

std::vector<EditTarget> WorkspaceTargets(Server& server, Document& first) {
  std::vector<EditTarget> targets;
  // The requested document is always targets[0], and failing to open it refuses the request; the
  // others are merely skipped.
  targets.push_back(EditTargetOf(first));
  for (Document* document : server.Workspace()) {
    // The path is compared as well as the pointer, so a second Document for the same file does not
    // get edited twice.
    if (document == &first || document->path() == first.path()) continue;
    EditTarget target;
    target.document = document;
    target.edited = std::make_unique<EditedDocument>();
    std::string why;
    if (!OpenEditedDocument(document->path(), document->text(),
                            target.edited.get(), &why)) {
      continue;  // not a document of ours
    }
    target.edited->utf8 = true;
    targets.push_back(std::move(target));
  }
  return targets;
}

// `offset` counts bytes in the edited text, as TextOffsetAt gives it. The first match wins, with
// trades tried before functions and components.
bool SubjectAt(const EditedDocument& edited, uint32_t offset,
               RenameSubject* subject) {
  const FlowPlaces& places = edited.places;
  for (const TradePlace& trade : places.trades) {
    if (InTrade(trade, offset, subject)) return true;
  }
  for (const PyFunctionPlace& function : places.functions) {
    if (Within(offset, function.name)) {
      Take(function.name, Ref(ElementRef::Kind::kPyFunction, function.name.text),
           subject);
      return true;
    }
  }
  for (const ComponentPlace& component : places.components) {
    const std::string& name = component.refImpl.text;
    if (Within(offset, component.refImpl)) {
      Take(component.refImpl, Ref(ElementRef::Kind::kComponent, name), subject);
      return true;
    }
    if (InNodes(component.nodes, offset, Ref(ElementRef::Kind::kNode, name),
                subject)) {
      return true;
    }
  }
  return false;
}

json CheckedWorkspaceEdit(Server& server, std::vector<EditTarget>& targets,
                          const std::string& label) {
  const Settings& settings = server.settings();
  DocumentSettings compile;
  compile.virtualMode = settings.virtualMode;
  compile.flavour = settings.python3 ? ScriptFlavour::kPython3 : ScriptFlavour::kPython2;
  json changes = json::object();
  for (EditTarget& target : targets) {
    EditedDocument& edited = *target.edited;
    const std::string& text = edited.document.text();
    // A replacement that changes nothing is dropped first, so untouched documents are neither
    // compiled nor listed in the result.
    edited.edit.DropUnchanged(text);
    if (edited.edit.empty()) continue;
    std::string after;
    if (!edited.edit.Apply(text, &after)) Refuse(label + ": its changes overlap");
    std::string before;
    std::string saved;
    uint32_t badLine = 0;
    // The current text is converted first, so a character GBK cannot hold refuses the edit even if
    // it was there before. badLine then refers to whichever of the two texts failed.
    if (!SavedBytes(text, &before, &badLine) || !SavedBytes(after, &saved, &badLine)) {
      Refuse(edited.path + ":" + std::to_string(badLine) +
             ": a character GBK cannot hold");
    }
    const bool package = edited.places.kind == FlowPlaces::Kind::kPackage;
    // Each document is compared with its own earlier state, not with a clean compile, so one that
    // already has errors can still be edited.
    const std::string reason =
        CompareOutcomes(CompileText(before, edited.path, package, compile),
                        CompileText(saved, edited.path, package, compile));
    if (!reason.empty()) Refuse(edited.path + ": " + label + ": refused: " + reason);
    json edits = json::array();
    // Ranges are expressed in the text before any replacement, as a workspace edit requires. This
    // needs the Document to be unchanged since the target was opened from it.
    const PositionMap& positions = target.document->positions();
    for (const Replacement& r : edited.edit.replacements()) {
      edits.push_back(
          {{"range",
            {{"start", PositionJson(positions.TextPositionOf(r.range.begin, server.encoding))},
             {"end", PositionJson(positions.TextPositionOf(r.range.end, server.encoding))}}},
           {"newText", r.text}});
    }
    changes[target.document->uri()] = std::move(edits);
  }
  return {{"changes", std::move(changes)}};
}

// The result is an offset in the editor's UTF-8 text, not in the GBK text that compile messages
// and facts refer to.
uint32_t TextOffsetAt(Server& server, const Document& document,
                      const json& position) {
  return document.positions().TextOffsetOf(PositionFrom(position), server.encoding);
}

}  // namespace zemc
