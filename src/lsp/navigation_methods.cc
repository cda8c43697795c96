// Go to definition, find references and document highlights: a jump value
// leads to its node or step, a call target to its PyFunction, component or
// Python function; references are every jump to a node or step and every
// call of a PyFunction or component, across the workspace for components.
#include <algorithm>

#include "lsp/element_text.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

// PlaceOf has already resolved the value under the cursor, so this only turns its target into a
// location. A place that is no value, or whose value leads nowhere, is answered with null.
json Definition(Server& server, const json& params) {
  const Place place = PlaceOf(server, params);
  if (place.target.kind == Target::Kind::kNone) return nullptr;
  return json::array({LocationOf(server, place.target)});
}

// The element a place stands for: what its value leads to, or the element
// it is in.
Target SubjectOf(const Place& place) {
  // A value that leads nowhere stays without a target here; falling back to the element around it
  // would answer for the wrong subject.
  if (place.isValue) return place.target;
  if (place.element == nullptr) return {};
  return ElementTarget(*place.document, place.element->offset);
}

// One value element that names the subject. The entry is an index into this document's own view
// and means nothing in another's.
struct Use {
  Document* document;
  uint32_t entry;  // the value element that names the subject
  bool declaration;
};

// Jumps know their ends by offset, so the subject is matched by offset alone. JumpEntry then finds
// the value element that spells the jump; a jump without one is left out.
void JumpsTo(Document& document, uint32_t to, std::vector<Use>* uses) {
  const DocumentFacts& facts = document.facts();
  for (const Jump& jump : facts.jumps()) {
    if (jump.to != to) continue;
    const ElementFact* from = facts.At(jump.from);
    const bool isStep = from != nullptr && from->kind == ElementKind::kStep;
    const uint32_t entry = JumpEntry(document, jump.from, isStep, jump.code);
    if (entry != XmlView::kNone) uses->push_back({&document, entry, false});
  }
}

// The calls naming a subject in one document: the Target of each node, or
// the RefImpl of each step.
void CallsIn(Document& document, const std::string& module,
             const std::string& name, bool component, std::vector<Use>* uses) {
  const CompiledDocument* compiled = document.compiled();
  if (compiled == nullptr || compiled->view().empty()) return;
  for (const Call& call : document.facts().calls()) {
    const bool isComponent = call.type == kComponentCallNode;
    // The kind of call must agree as well as the names, so a PyFunction and a component of the
    // same name do not take each other's calls.
    if (isComponent != component || call.module != module ||
        call.name != name) {
      continue;
    }
    // Of the calls that are not to components, only an inline node names a PyFunction; AimAtCall
    // looks up list and argument calls in Python files instead.
    if (!component && call.type != kInlineNode) continue;
    const ElementFact* from = document.facts().At(call.from);
    const uint32_t entry = compiled->view().EntryAt(call.from);
    if (from == nullptr || entry == XmlView::kNone) continue;
    const char* what = from->kind == ElementKind::kStep ? "RefImpl" : "Target";
    const uint32_t value = compiled->view().Child(entry, what);
    if (value != XmlView::kNone) uses->push_back({&document, value, false});
  }
}

// Finds the uses of an element by its kind: jumps for a node or step, calls for a PyFunction or
// component. A Python function has no element, so it yields no uses.
std::vector<Use> UsesOf(Server& server, const Target& subject,
                        bool acrossWorkspace) {
  std::vector<Use> uses;
  if (subject.kind != Target::Kind::kElement) return uses;
  Document& document = *subject.document;
  const ElementFact* element = document.facts().At(subject.offset);
  if (element == nullptr) return uses;
  switch (element->kind) {
    case ElementKind::kNode:
    case ElementKind::kStep:
      JumpsTo(document, subject.offset, &uses);
      break;
    case ElementKind::kPyFunction: {
      const auto* function = static_cast<const PyFunction*>(element->record);
      // A PyFunction is searched for in its own document only, and with an empty module, so a call
      // that carries a module does not match.
      CallsIn(document, "", function->Name != nullptr ? function->Name : "",
              false, &uses);
      break;
    }
    case ElementKind::kComponent: {
      const auto* component = static_cast<const Component*>(element->record);
      const std::string name =
          component->RefImpl != nullptr ? component->RefImpl : "";
      if (!acrossWorkspace) {
        // The module is that of the document declaring the component, since calls are matched by
        // module and name together.
        CallsIn(document, document.module(), name, true, &uses);
        break;
      }
      for (Document* each : server.Workspace()) {
        // The module stays the declaring document's while the document searched changes.
        CallsIn(*each, document.module(), name, true, &uses);
      }
      break;
    }
    default:
      break;
  }
  return uses;
}

// Answers an empty array, not null, when there is no subject. The declaration, if the client asks
// for it, comes before the uses.
json References(Server& server, const json& params) {
  const Place place = PlaceOf(server, params);
  const Target subject = SubjectOf(place);
  json locations = json::array();
  if (subject.kind == Target::Kind::kNone) return locations;
  const bool declaration =
      params.value("context", json::object()).value("includeDeclaration", false);
  if (declaration) locations.push_back(LocationOf(server, subject));
  for (const Use& use : UsesOf(server, subject, true)) {
    locations.push_back({{"uri", use.document->uri()},
                         {"range", ValueRange(server, *use.document, use.entry)}});
  }
  return locations;
}

json Highlights(Server& server, const json& params) {
  const Place place = PlaceOf(server, params);
  const Target subject = SubjectOf(place);
  json highlights = json::array();
  if (subject.kind != Target::Kind::kElement) return highlights;
  // A component called here may be declared in another document, whose ranges would be meaningless
  // in this one. The kinds are the protocol's: 1 is text, for the declaration, and 2 is read, for
  // a use.
  if (subject.document == place.document) {
    highlights.push_back(
        {{"range", StartTagRange(server, *place.document, subject.offset)},
         {"kind", 1}});
  }
  for (const Use& use : UsesOf(server, subject, false)) {
    if (use.document != place.document) continue;
    highlights.push_back(
        {{"range", ValueRange(server, *use.document, use.entry)}, {"kind", 2}});
  }
  return highlights;
}

// Call hierarchy: the incoming calls of a component or PyFunction, each
// from the trade or component whose node or step makes it.
json CallItem(Server& server, Document& document, const ElementFact& element) {
  // The kinds are the protocol's symbol kinds: 12 is a function, 5 a class. The client hands data
  // back unchanged with the next request, and IncomingCalls finds the element again from its uri
  // and offset.
  return {{"name", ElementName(element)},
          {"kind", element.kind == ElementKind::kPyFunction ? 12 : 5},
          {"detail", ElementDescription(element)},
          {"uri", document.uri()},
          {"range", StartTagRange(server, document, element.offset)},
          {"selectionRange", StartTagRange(server, document, element.offset)},
          {"data", {{"uri", document.uri()}, {"offset", element.offset}}}};
}

// Only what can be called has a hierarchy, so a cursor on a node, a step or a Python function gets
// null.
json PrepareCallHierarchy(Server& server, const json& params) {
  const Target subject = SubjectOf(PlaceOf(server, params));
  if (subject.kind != Target::Kind::kElement) return nullptr;
  const ElementFact* element = subject.document->facts().At(subject.offset);
  if (element == nullptr || (element->kind != ElementKind::kPyFunction &&
                             element->kind != ElementKind::kComponent)) {
    return nullptr;
  }
  return json::array({CallItem(server, *subject.document, *element)});
}

// The trade or component a node or step belongs to.
const ElementFact* CallerOf(const Document& document, const ElementFact& from) {
  const DocumentFacts& facts = document.facts();
  // A step belongs to its owner; a node to its trade, unless it sits in a component, which is then
  // its owner.
  const void* owner = from.kind == ElementKind::kStep ? from.owner : from.trade;
  if (from.kind == ElementKind::kNode && from.ownerKind == ElementKind::kComponent) {
    owner = from.owner;
  }
  for (const ElementFact& element : facts.elements()) {
    // Records are compared by address. The null test keeps an element without a record from
    // passing for the owner of something that has none.
    if (element.record == owner && owner != nullptr) return &element;
  }
  return nullptr;
}

// Starts from the data CallItem stored, not from a cursor position. A missing field throws a json
// error, answered as invalid parameters; an offset that no longer finds an element gives an empty
// list.
json IncomingCalls(Server& server, const json& params) {
  const json& data = params.at("item").at("data");
  Document* document = server.Find(data.at("uri").get<std::string>());
  if (document == nullptr) throw RequestError{kInvalidParams, "no such document"};
  // Called for its effect, as the result is not used: UsesOf reads the document's facts but does
  // not itself ask for a compile of it.
  document->Compiled(server.settings());
  const Target subject =
      ElementTarget(*document, data.at("offset").get<uint32_t>());
  json calls = json::array();
  for (const Use& use : UsesOf(server, subject, true)) {
    // A use is recorded only after its entry was found in a compiled view, so compiled() is not
    // null here.
    const XmlView& view = use.document->compiled()->view();
    const ElementFact* from = nullptr;
    // Climbs from the value to the nearest entry that is an element of the model: from a Target,
    // for example, to the node that holds it.
    for (uint32_t entry = view.Parent(use.entry); entry != XmlView::kNone && !from;
         entry = view.Parent(entry)) {
      from = use.document->facts().At(view.Open(entry));
    }
    const ElementFact* caller = from != nullptr ? CallerOf(*use.document, *from) : nullptr;
    if (caller == nullptr) continue;
    // One item for each use, so a trade that calls the component from two nodes is listed twice,
    // with one range each.
    calls.push_back({{"from", CallItem(server, *use.document, *caller)},
                     {"fromRanges", json::array({ValueRange(server, *use.document, use.entry)})}});
  }
  return calls;
}

// Keep this in step with kMethods: a client normally sends only requests whose capability it was
// told of.
void Advertise(const Server&, json& capabilities) {
  capabilities["callHierarchyProvider"] = true;
  capabilities["definitionProvider"] = true;
  capabilities["referencesProvider"] = true;
  capabilities["documentHighlightProvider"] = true;
}

constexpr Method kMethods[] = {
    {"textDocument/definition", Definition, nullptr},
    {"textDocument/references", References, nullptr},
    {"textDocument/documentHighlight", Highlights, nullptr},
    {"textDocument/prepareCallHierarchy", PrepareCallHierarchy, nullptr},
    {"callHierarchy/incomingCalls", IncomingCalls, nullptr},
};

}  // namespace

// The extern declaration in method_table.h gives this external linkage; a const at namespace scope
// would otherwise be local to its file.
const MethodTable kNavigationMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
