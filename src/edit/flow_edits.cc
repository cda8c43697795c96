/*
 * Turns a request to rename or renumber one element of a flow into text replacements held in each
 * document's edit; the bytes themselves are not rewritten here. OpenEditedDocument has to come
 * first, since it parses the bytes and fills the places that the other functions search.
 * RenameElement and RenumberElement then choose a handler by the kind of element. For steps and
 * nodes the handler builds a list of Numbered members and a map from old to new Ids, and Remap
 * checks the Ids and moves the jumps along. The places are read and not updated, so they go on
 * showing the text as it was opened.
 */
#include "edit/flow_edits.h"

#include <map>
#include <set>
#include <utility>

#include "base/python_text.h"
#include "base/source_encoding.h"
#include "edit/inline_source.h"
#include "model/identity.h"
#include "model/project.h"

namespace zemc {
namespace {

using IdMap = std::map<int64_t, int64_t>;

// Returns false so that a caller can refuse in one statement, `return Refuse(...)`, with the
// element's label in front of the reason.
bool Refuse(std::string* why, const std::string& label,
            const std::string& reason) {
  *why = label + ": " + reason;
  return false;
}

// An empty name is turned down here, whatever IsPythonNamePart would answer for it.
bool IsNamePart(std::string_view name) {
  return !name.empty() && IsPythonNamePart(std::string(name).c_str());
}

// The owner of a node list, found by its label's parts.
struct NodeOwner {
  // Points into the FlowPlaces that was searched, so it holds only as long as those places stay
  // unchanged.
  const NodeListPlace* list = nullptr;
  std::string label;
};

// Gives the first trade of that name and counts the matches. A caller that needs a unique trade
// looks at the count; one that only asks whether the name is taken looks at the pointer, which is
// null when the count is 0.
const TradePlace* FindTrade(const FlowPlaces& places, const std::string& name,
                            uint32_t* count) {
  const TradePlace* found = nullptr;
  *count = 0;
  for (const TradePlace& trade : places.trades) {
    if (trade.name.text != name) continue;
    if (found == nullptr) found = &trade;
    ++*count;
  }
  return found;
}

// Compares numbers, not text, so an Id written 007 is found as 7. A step whose Id is not plain
// digits reads as -1 and does not match a step Id of 0 or more.
const StepPlace* FindStep(const TradePlace& trade, int64_t id,
                          uint32_t* count) {
  const StepPlace* found = nullptr;
  *count = 0;
  for (const StepPlace& step : trade.stepList) {
    if (step.id.Number() != id) continue;
    if (found == nullptr) found = &step;
    ++*count;
  }
  return found;
}

// Matches the bare RefImpl, without the module name that callers of a component put before it.
const ComponentPlace* FindComponent(const FlowPlaces& places,
                                    const std::string& name, uint32_t* count) {
  const ComponentPlace* found = nullptr;
  *count = 0;
  for (const ComponentPlace& component : places.components) {
    if (component.refImpl.text != name) continue;
    if (found == nullptr) found = &component;
    ++*count;
  }
  return found;
}

// The trade a reference names, exactly once; else why not.
bool OneTrade(const FlowPlaces& places, const ElementRef& what,
              const TradePlace** trade, std::string* why) {
  uint32_t count = 0;
  *trade = FindTrade(places, what.owner, &count);
  if (count == 0) return Refuse(why, what.label, "no such trade");
  // An ambiguous name is refused rather than settled in favour of the first match, since the edit
  // could otherwise land on the trade the user did not mean.
  if (count > 1) {
    return Refuse(why, what.label,
                  "two trades have this name; rename the later one first");
  }
  return true;
}

// Leaves the first match in `*step` even when it refuses, so the pointer is to be used only after
// a true result.
bool OneStep(const TradePlace& trade, const ElementRef& what,
             const StepPlace** step, std::string* why) {
  uint32_t count = 0;
  *step = FindStep(trade, what.step, &count);
  if (count == 0) return Refuse(why, what.label, "no such step");
  if (count > 1) {
    return Refuse(why, what.label,
                  "two steps have this Id; renumber the later one first");
  }
  return true;
}

// A node belongs either to a step or to a component, and the step number tells which:
// Component(C).Node[3] has step -1 and is looked up among the components, while
// Trade(T).Step[2].Node[7] has step 2 and goes through the trade. The label is built anew from the
// places found, because `what.label` may name the node and messages about other nodes need their
// owner's label.
bool FindNodeOwner(const FlowPlaces& places, const ElementRef& what,
                   NodeOwner* owner, std::string* why) {
  if (what.kind == ElementRef::Kind::kComponent ||
      (what.kind == ElementRef::Kind::kNode && what.step < 0)) {
    uint32_t count = 0;
    const ComponentPlace* component =
        FindComponent(places, what.owner, &count);
    if (count == 0) return Refuse(why, what.label, "no such component");
    if (count > 1) {
      return Refuse(why, what.label, "two components have this RefImpl");
    }
    owner->list = &component->nodes;
    owner->label = ComponentLabel(*component);
    return true;
  }
  const TradePlace* trade = nullptr;
  const StepPlace* step = nullptr;
  if (!OneTrade(places, what, &trade, why) ||
      !OneStep(*trade, what, &step, why)) {
    return false;
  }
  owner->list = &step->nodes;
  owner->label = StepLabel(*trade, *step);
  return true;
}

// Replaces a value's text, keeping the blanks around it.
void SetValue(const ValuePlace& value, const std::string& text,
              TextEdit* edit) {
  // A value whose element is absent is left absent: an edit replaces text that is there and adds
  // no elements.
  if (value.present()) edit->Replace(value.range, text);
}

// A member of a numbered list (a node of a step, a step of a trade) with
// the values that name members of the same list.
struct Numbered {
  // The pointers here and in `jumps` borrow from the place list the members were built from, which
  // must outlive them.
  const ValuePlace* id;
  std::string label;
  std::vector<std::pair<std::string, const ValuePlace*>> jumps;
};

// How messages call the members and their list.
struct NumberedWords {
  const char* member;  // "node"
  const char* list;    // "step"
};

constexpr NumberedWords kNodeWords = {"node", "list"};
constexpr NumberedWords kStepWords = {"step", "trade"};

// Makes one member for each node, in the order of the list. RenumberNodes relies on this when it
// uses one index for both the members and the nodes.
std::vector<Numbered> NumberedNodes(const NodeListPlace& list,
                                    const std::string& owner) {
  std::vector<Numbered> members;
  for (const NodePlace& node : list.nodes) {
    Numbered member{&node.id, NodeLabel(owner, node), {}};
    // The position in `jumps` is the logic code, so the name for messages can be made from it:
    // code 3 is RET3. Absent jumps are listed too; they read as -1 and Remap passes over them.
    for (uint32_t code = 0; code < kLogicCodes; ++code) {
      member.jumps.emplace_back("RET" + std::to_string(code), &node.jumps[code]);
    }
    members.push_back(std::move(member));
  }
  return members;
}

// A step has two jumps, True and False, where a node has one for each logic code; in this common
// form Remap can treat both lists alike.
std::vector<Numbered> NumberedSteps(const TradePlace& trade) {
  std::vector<Numbered> members;
  for (const StepPlace& step : trade.stepList) {
    members.push_back({&step.id,
                       StepLabel(trade, step),
                       {{"True", &step.onTrue}, {"False", &step.onFalse}}});
  }
  return members;
}

// Gives the members the Ids `ids` maps theirs to, and every jump that names
// a mapped Id the new one. A jump to an Id no member has must not come to
// name one, nor may two members end up with one Id.
bool Remap(const std::vector<Numbered>& members, const IdMap& ids,
           NumberedWords words, TextEdit* edit, std::string* why) {
  // `before` holds the Ids as they stand and `after` those the edit will leave. Both are complete
  // before the second loop starts, because a jump may name a member that comes later in the list.
  std::set<int64_t> before;
  std::set<int64_t> after;
  for (const Numbered& member : members) {
    const int64_t id = member.id->Number();
    // A member without a readable Id could clash with a new one unnoticed, so the whole list is
    // refused, even when that member is not the one being renamed.
    if (id < 0) return Refuse(why, member.label, "its Id is not a plain number");
    const auto mapped = ids.find(id);
    // With two members of the mapped Id, a jump to it could mean either, so there is no telling
    // which jumps should follow.
    if (mapped != ids.end() && before.count(id) != 0) {
      return Refuse(why, member.label,
                    std::string("two ") + words.member +
                        "s have this Id; renumber the later one first");
    }
    if (id == 0 && mapped != ids.end() && mapped->second != 0) {
      // Every jump left at 0, written or not, may name it.
      return Refuse(why, member.label,
                    std::string("a ") + words.member +
                        " of Id 0 is what every jump left at 0 names; it "
                        "cannot be renumbered");
    }
    before.insert(id);
    const int64_t now = mapped == ids.end() ? id : mapped->second;
    // Catches a new Id that is already in use, whichever member comes first. With 2 mapped to 5
    // and members 2 and 5, member 2 puts 5 into `after` and the unmapped member 5 then fails to
    // insert. Two mapped members may trade Ids, since only the final numbers are compared.
    if (!after.insert(now).second) {
      return Refuse(why, member.label,
                    "the new Id " + std::to_string(now) + " is another " +
                        words.member + "'s");
    }
  }
  // Replacements are recorded as this loop goes, and a jump can still be refused at a later
  // member. After a false result the edit may therefore hold part of the change.
  for (const Numbered& member : members) {
    const auto mapped = ids.find(member.id->Number());
    if (mapped != ids.end()) {
      SetValue(*member.id, std::to_string(mapped->second), edit);
    }
    for (const auto& [name, jump] : member.jumps) {
      const int64_t target = jump->Number();
      // 0 means no jump, and -1 stands for a value that is absent or not plain digits; neither is
      // rewritten.
      if (target <= 0) continue;
      const auto to = ids.find(target);
      // The target is read from the text as opened, so each jump is mapped once even where old and
      // new Ids overlap. With 1 mapped to 2 and 2 to 1, a jump to 1 becomes 2 and is not turned
      // back.
      if (to != ids.end()) {
        // The jump names an Id that no member has. Left alone it would start to work if the edit
        // brought that Id into being: with nodes 1 and 3 and a jump to 8, renaming 3 to 8 would
        // give the jump a target. A dangling jump that stays dangling is let through.
        SetValue(*jump, std::to_string(to->second), edit);
      } else if (before.count(target) == 0 && after.count(target) != 0) {
        return Refuse(why, member.label,
                      name + " jumps to " + words.member + " " + jump->text +
                          ", which the " + words.list +
                          " does not have; after the edit it would jump to "
                          "another " + words.member);
      }
    }
  }
  return true;
}

// The Ids 1, 2, 3, ... for the members in the order given.
bool SequentialIds(const std::vector<Numbered>& order, NumberedWords words,
                   IdMap* ids, std::string* why) {
  for (const Numbered& member : order) {
    const int64_t id = member.id->Number();
    if (id < 0) return Refuse(why, member.label, "its Id is not a plain number");
    // The new Id is computed from the size before the insertion, so the first member gets 1.
    // Members with Ids 9, 5 and 7, in that order, give 9 to 1, 5 to 2 and 7 to 3. A repeated Id
    // fails to insert, as a map from old Ids cannot send one Id to two places.
    if (!ids->emplace(id, static_cast<int64_t>(ids->size()) + 1).second) {
      return Refuse(why, member.label,
                    std::string("two ") + words.member +
                        "s have this Id; renumber the later one first");
    }
  }
  return true;
}

// Only checks that the node exists and that the new Id is in range. Whether the old Id is unique,
// and whether the new one is free, is left to Remap, which sees the whole list.
bool RenameNode(EditedDocument* document, const ElementRef& what,
                std::string_view to, std::string* why) {
  NodeOwner owner;
  if (!FindNodeOwner(document->places, what, &owner, why)) return false;
  bool found = false;
  for (const NodePlace& node : owner.list->nodes) {
    found = found || node.id.Number() == what.node;
  }
  if (!found) return Refuse(why, what.label, "no such node");
  const int64_t id = ParseId(to);
  // Keeping the same Id succeeds without an edit. The test stands before the range check, so it
  // also holds for an existing node of Id 0.
  if (id == what.node) return true;
  // ParseId gives -1 for text that is not a plain number, so this one test refuses both bad text
  // and numbers out of range.
  if (id < 1 || id >= kNodeIdLimit) {
    return Refuse(why, what.label,
                  "a node Id is a number from 1 to " +
                      std::to_string(kNodeIdLimit - 1) + " (0 means no jump)");
  }
  return Remap(NumberedNodes(*owner.list, owner.label), {{what.node, id}},
               kNodeWords, &document->edit, why);
}

// The jumps that follow are the True and False values of the same trade's steps; step Ids are
// local to a trade, so other trades are not touched.
bool RenameStep(EditedDocument* document, const ElementRef& what,
                std::string_view to, std::string* why) {
  const TradePlace* trade = nullptr;
  const StepPlace* step = nullptr;
  if (!OneTrade(document->places, what, &trade, why) ||
      !OneStep(*trade, what, &step, why)) {
    return false;
  }
  const int64_t id = ParseId(to);
  if (id == what.step) return true;
  if (id < 1 || id >= kStepIdLimit) {
    return Refuse(why, what.label,
                  "a step Id is a number from 1 to " +
                      std::to_string(kStepIdLimit - 1) +
                      " (0 ends the trade)");
  }
  return Remap(NumberedSteps(*trade), {{what.step, id}}, kStepWords,
               &document->edit, why);
}

// Replaces the trade's Name and nothing else in the document.
bool RenameTrade(EditedDocument* document, const ElementRef& what,
                 std::string_view to, std::string* why) {
  const TradePlace* trade = nullptr;
  if (!OneTrade(document->places, what, &trade, why)) return false;
  if (!IsNamePart(to)) {
    return Refuse(why, what.label,
                  "a trade name is ASCII letters, digits and '_' only, as "
                  "the script's function names hold it");
  }
  uint32_t count = 0;
  // The same name is exempt, since the search would then find the trade itself.
  if (to != what.owner &&
      FindTrade(document->places, std::string(to), &count) != nullptr) {
    return Refuse(why, what.label,
                  "another trade is named " + std::string(to));
  }
  SetValue(trade->name, std::string(to), &document->edit);
  return true;
}

// The function's Data with its own INLINE_ name renamed.
bool RenameInlineSource(const PyFunctionPlace& function, std::string_view to,
                        const std::string& label, TextEdit* edit,
                        std::string* why) {
  // A function without Data has no source to keep in step, so renaming its Name is enough.
  if (!function.data.present()) return true;
  std::string source;
  if (!DecodeInlineSource(function.data.text, &source)) {
    return Refuse(why, label, "its Data is not hexadecimal text");
  }
  uint32_t count = 0;
  const std::string renamed =
      RenamePythonName(source, InlineFunctionName(function.name.text.c_str()),
                       InlineFunctionName(std::string(to).c_str()), &count);
  // When the source does not mention the old name, Data is left exactly as written instead of
  // being encoded again.
  if (count != 0) {
    edit->Replace(function.data.range,
                  EncodeInlineSource(renamed, function.data.text));
  }
  return true;
}

// Changes up to three things: the function's Name, its INLINE_ name inside Data, and the Target of
// the inline nodes that name it. Walking the trades is enough, because FindFlowPlaces collects
// functions only from a Project and components only from a Package.
bool RenamePyFunction(EditedDocument* document, const ElementRef& what,
                      std::string_view to, std::string* why) {
  const PyFunctionPlace* function = nullptr;
  // Goes through the whole list instead of stopping at the first match, so that a second function
  // of the same name is noticed.
  for (const PyFunctionPlace& f : document->places.functions) {
    if (f.name.text != what.owner) continue;
    if (function != nullptr) {
      return Refuse(why, what.label, "two PyFunctions have this name");
    }
    function = &f;
  }
  if (function == nullptr) return Refuse(why, what.label, "no such PyFunction");
  if (!IsNamePart(to)) {
    return Refuse(why, what.label,
                  "a PyFunction name is ASCII letters, digits and '_' only, "
                  "as INLINE_<Name> holds it");
  }
  for (const PyFunctionPlace& f : document->places.functions) {
    if (f.name.text == to && &f != function) {
      return Refuse(why, what.label,
                    "another PyFunction is named " + std::string(to));
    }
  }
  if (to == what.owner) return true;
  SetValue(function->name, std::string(to), &document->edit);
  if (!RenameInlineSource(*function, to, what.label, &document->edit, why)) {
    return false;
  }
  for (const TradePlace& trade : document->places.trades) {
    for (const StepPlace& step : trade.stepList) {
      for (const NodePlace& node : step.nodes.nodes) {
        // The type has to be tested as well as the text: a Target of another node type may hold
        // the same word and mean something else.
        if (node.type.Number() == kInlineNode &&
            node.target.text == what.owner) {
          SetValue(node.target, std::string(to), &document->edit);
        }
      }
    }
  }
  return true;
}

// Every call of `module.from` in the document: Type-7 Targets of its nodes
// and the RefImpl of its steps.
void RenameComponentCalls(EditedDocument* document, const std::string& from,
                          const std::string& to) {
  // Shared by steps and components, because a component's nodes may call components too, including
  // those of the same package.
  const auto rename = [&](const NodeListPlace& list) {
    for (const NodePlace& node : list.nodes) {
      if (node.type.Number() == kComponentCallNode && node.target.text == from) {
        SetValue(node.target, to, &document->edit);
      }
    }
  };
  for (const TradePlace& trade : document->places.trades) {
    for (const StepPlace& step : trade.stepList) {
      if (step.refImpl.text == from) SetValue(step.refImpl, to, &document->edit);
      rename(step.nodes);
    }
  }
  for (const ComponentPlace& component : document->places.components) {
    rename(component.nodes);
  }
}

// Works in two passes. The first finds the one document that defines the component, and the second
// rewrites the calls in every document given. A document that is not passed in keeps the old name
// in its calls.
bool RenameComponent(const std::vector<EditedDocument*>& documents,
                     const ElementRef& what, std::string_view to,
                     std::string* why) {
  EditedDocument* owner = nullptr;
  const ComponentPlace* component = nullptr;
  for (EditedDocument* document : documents) {
    uint32_t count = 0;
    const ComponentPlace* found =
        FindComponent(document->places, what.owner, &count);
    if (found == nullptr) continue;
    // Uniqueness is asked for across all the documents, so a match in an earlier document and a
    // double within one are refused alike.
    if (owner != nullptr || count > 1) {
      return Refuse(why, what.label,
                    "two components have this RefImpl (" + document->path +
                        ")");
    }
    owner = document;
    component = found;
  }
  if (owner == nullptr) {
    return Refuse(why, what.label, "no Package document given defines it");
  }
  if (!IsNamePart(to)) {
    return Refuse(why, what.label,
                  "a RefImpl is ASCII letters, digits and '_' only, as "
                  "COMP_<RefImpl>_ENTRY holds it");
  }
  // Only the defining document is searched for the new name. Calls carry the module before the
  // name, so pkg.B and other.B do not collide.
  uint32_t count = 0;
  if (to != what.owner &&
      FindComponent(owner->places, std::string(to), &count) != nullptr) {
    return Refuse(why, what.label,
                  "another component is named " + std::string(to));
  }
  if (to == what.owner) return true;
  SetValue(component->refImpl, std::string(to), &owner->edit);
  // Calls are matched by the qualified name: in a document pkg.xml, renaming A to B changes the
  // RefImpl A to B, and calls of pkg.A to pkg.B.
  for (EditedDocument* document : documents) {
    RenameComponentCalls(document, owner->module + "." + what.owner,
                         owner->module + "." + std::string(to));
  }
  return true;
}

// The order renumbering gives: the entry node, the others as they stand,
// then the True exits and the False exits.
int RenumberRank(const NodePlace& node) {
  switch (node.type.Number()) {
    case kEntryNode: return 0;
    case kTrueExitNode: return 2;
    case kFalseExitNode: return 3;
    default: return 1;
  }
}

// Gives new numbers without moving any element in the document. For an ordinary node 5, an entry
// node 9 and a false exit 7, standing in that order, the ranks give 9, 5, 7, which become 1, 2, 3.
bool RenumberNodes(EditedDocument* document, const ElementRef& what,
                   std::string* why) {
  NodeOwner owner;
  if (!FindNodeOwner(document->places, what, &owner, why)) return false;
  const std::vector<Numbered> members =
      NumberedNodes(*owner.list, owner.label);
  std::vector<Numbered> order;
  // One pass for each rank RenumberRank can return, 0 to 3, keeps document order within a rank. A
  // new rank needs a higher bound here, or its nodes would be missing from the map and keep their
  // old Ids.
  for (int rank = 0; rank < 4; ++rank) {
    for (size_t i = 0; i < members.size(); ++i) {
      if (RenumberRank(owner.list->nodes[i]) == rank) order.push_back(members[i]);
    }
  }
  IdMap ids;
  if (!SequentialIds(order, kNodeWords, &ids, why)) return false;
  // The highest new Id equals the number of nodes and must stay below the limit.
  if (ids.size() >= kNodeIdLimit) {
    return Refuse(why, owner.label, "more nodes than node Ids");
  }
  return Remap(members, ids, kNodeWords, &document->edit, why);
}

// Steps have no special first or last member, so the document order is used as it stands.
bool RenumberSteps(EditedDocument* document, const ElementRef& what,
                   std::string* why) {
  const TradePlace* trade = nullptr;
  if (!OneTrade(document->places, what, &trade, why)) return false;
  const std::vector<Numbered> members = NumberedSteps(*trade);
  IdMap ids;
  if (!SequentialIds(members, kStepWords, &ids, why)) return false;
  if (ids.size() >= kStepIdLimit) {
    return Refuse(why, what.label, "more steps than step Ids");
  }
  return Remap(members, ids, kStepWords, &document->edit, why);
}

// Drops the directories and the last extension: flows/pkg.xml gives pkg, and a.b.xml gives a.b. A
// name whose only dot comes first, such as .xml, is kept whole.
std::string ModuleOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}

// Whether the document holds the trade, component or function that owns
// (or is) the element.
bool HoldsOwner(const FlowPlaces& places, const ElementRef& what) {
  uint32_t count = 0;
  if (what.kind == ElementRef::Kind::kPyFunction) {
    for (const PyFunctionPlace& f : places.functions) {
      if (f.name.text == what.owner) return true;
    }
    return false;
  }
  if (what.kind == ElementRef::Kind::kNode && what.step < 0) {
    return FindComponent(places, what.owner, &count) != nullptr;
  }
  return FindTrade(places, what.owner, &count) != nullptr;
}

}  // namespace

bool OpenEditedDocument(const std::string& path, std::string bytes,
                        EditedDocument* edited, std::string* why) {
  edited->path = path;
  edited->module = ModuleOf(path);
  // The charset has to be read before the bytes are moved into the parser below.
  edited->utf8 = DeclaredCharset(bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                 SourceCharset::kUtf8;
  std::string reason;
  // The places are looked for only after a successful parse, since they are taken from the parsed
  // document.
  if (!edited->document.Parse(std::move(bytes), &reason) ||
      !FindFlowPlaces(edited->document, &edited->places, &reason)) {
    *why = path + ": cannot edit: " + reason;
    return false;
  }
  return true;
}

bool RenameElement(const std::vector<EditedDocument*>& documents,
                   const ElementRef& what, std::string_view to,
                   std::string* why) {
  // Components go first and apart from the rest, because their calls may stand in any of the
  // documents, and the refusal is not tied to one path.
  if (what.kind == ElementRef::Kind::kComponent) {
    return RenameComponent(documents, what, to, why);
  }
  // The other elements belong to one document: the first that has it.
  EditedDocument* document = documents.empty() ? nullptr : documents.front();
  // If no document holds the owner, the first one given stays chosen. Its handler then fails in
  // the usual way, and the message still has a path and a reason.
  for (EditedDocument* candidate : documents) {
    if (HoldsOwner(candidate->places, what)) {
      document = candidate;
      break;
    }
  }
  if (document == nullptr) return Refuse(why, what.label, "no document given");
  std::string reason;
  bool done = false;
  switch (what.kind) {
    case ElementRef::Kind::kNode:
      done = RenameNode(document, what, to, &reason);
      break;
    case ElementRef::Kind::kStep:
      done = RenameStep(document, what, to, &reason);
      break;
    case ElementRef::Kind::kTrade:
      done = RenameTrade(document, what, to, &reason);
      break;
    case ElementRef::Kind::kPyFunction:
      done = RenamePyFunction(document, what, to, &reason);
      break;
    // Handled by the early return above; the case is listed so that the switch names every kind.
    case ElementRef::Kind::kComponent:
      break;
  }
  if (!done) *why = document->path + ": " + reason;
  return done;
}

bool SetInlineSource(EditedDocument* document, const PyFunctionPlace& function,
                     const std::string& gbk, std::string* why) {
  if (!function.data.present()) {
    *why = document->path + ": " + PyFunctionLabel(function) +
           ": it has no Data element";
    return false;
  }
  std::string old;
  // Data that cannot be decoded does not stop the edit here, unlike in a rename: the new source
  // replaces it whole, so nothing of the old one is needed.
  if (DecodeInlineSource(function.data.text, &old) && old == gbk) return true;
  document->edit.Replace(function.data.range,
                         EncodeInlineSource(gbk, function.data.text));
  return true;
}

bool RenumberElement(EditedDocument* document, const ElementRef& what,
                     std::string* why) {
  std::string reason;
  bool done = false;
  switch (what.kind) {
    case ElementRef::Kind::kTrade:
      done = RenumberSteps(document, what, &reason);
      break;
    // A step and a component both own a node list, and FindNodeOwner tells them apart.
    case ElementRef::Kind::kStep:
    case ElementRef::Kind::kComponent:
      done = RenumberNodes(document, what, &reason);
      break;
    default:
      reason = what.label +
               ": renumber takes a trade (its steps), a step or a component "
               "(their nodes)";
  }
  if (!done) *why = document->path + ": " + reason;
  return done;
}

}  // namespace zemc
