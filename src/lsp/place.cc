/*
 * Turns an editor position into the model element around it and, on a jump or call value, into
 * what that value leads to. PlaceOf drives this: it converts the position to an offset, finds the
 * innermost XML entry there, climbs to the nearest element with a fact, and lets AimAtJump or
 * AimAtCall fill in the target. The remaining functions go the other way, from targets, offsets
 * and entries to the ranges the protocol wants. Offsets count in the document's GBK text, and an
 * entry is good only for the view it came from.
 */
#include "lsp/place.h"

#include <fstream>

#include "lsp/server.h"
#include "lsp/uri.h"

namespace zemc {
namespace {

using nlohmann::json;

bool ParseId(std::string_view text, uint32_t* id) {
  // Nine digits reach at most 999999999, which fits 32 bits, so the loop needs no overflow check.
  // On failure *id is left alone.
  if (text.empty() || text.size() > 9) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  *id = value;
  return true;
}

// The element of a jump value: RET0 to RET7 of a node, True or False of a
// step.
int JumpCode(std::string_view name) {
  // RET3 gives 3; RET8 and RET10 give -1.
  if (name.size() == 4 && name.compare(0, 3, "RET") == 0 && name[3] >= '0' &&
      name[3] <= '7') {
    return name[3] - '0';
  }
  return -1;
}

// Leaves the target empty when the id is no number or names nothing. PlaceOf has set isValue by
// then, so the place still counts as a value, only one that leads nowhere.
void AimAtJump(Place* place, std::string_view name, std::string_view value) {
  const ElementFact& element = *place->element;
  uint32_t id = 0;
  if (!ParseId(value, &id)) return;
  if (element.kind == ElementKind::kNode && JumpCode(name) >= 0) {
    const Node* target = NodeAt(element.nodes, id);
    if (target == nullptr) return;
    place->target = ElementTarget(*place->document, target->Offset);
  } else if (element.kind == ElementKind::kStep &&
             (name == "True" || name == "False")) {
    // Id 0 is not a step, and the bound must be tested before the slot is read. A null slot is an
    // id that no step uses.
    if (id == 0 || id >= kStepSlots || element.steps->Slots[id] == nullptr) {
      return;
    }
    place->target =
        ElementTarget(*place->document, element.steps->Slots[id]->Offset);
  }
}

// "module.name" as a node's Target or a step's RefImpl is split.
void SplitTarget(std::string_view value, std::string* module,
                 std::string* name) {
  // The split is at the first dot: "a.b.c" gives module "a" and name "b.c", and "b" alone gives an
  // empty module.
  const size_t dot = value.find('.');
  if (dot == std::string_view::npos) {
    module->clear();
    name->assign(value);
    return;
  }
  module->assign(value.substr(0, dot));
  name->assign(value.substr(dot + 1));
}

// The type of the call decides where its target is sought: the document's own PyFunctions, the
// workspace's components or the Python files.
void AimAtCall(Server& server, Place* place, std::string_view value) {
  const ElementFact& element = *place->element;
  std::string module;
  std::string name;
  SplitTarget(value, &module, &name);
  // A step can only call a component. The record is a Node, and may be cast to one, only when the
  // element's kind says so.
  uint32_t type = kComponentCallNode;
  if (element.kind == ElementKind::kNode) {
    type = static_cast<const Node*>(element.record)->Type;
  }
  if (type == kInlineNode) {
    // An inline call names its function by the whole value, any dot included.
    const PyFunction* function =
        place->document->facts().PyFunctionNamed(std::string(value));
    if (function != nullptr) {
      place->target = ElementTarget(*place->document, function->Offset);
    }
  } else if (type == kComponentCallNode) {
    // Even when nothing is found, the target keeps the module and name that were sought.
    place->target = FindComponent(server, module, name);
  } else if (type == kListCallNode || type == kArgCallNode ||
             type == kPlaceholderNode) {
    place->target = FindPythonFunction(server, module, name);
  }
  // Must come last, since the branches above replace the whole target.
  place->target.type = type;
}

}  // namespace

// Only records the offset, without checking that an element starts there; UsesOf and others look
// it up themselves.
Target ElementTarget(Document& document, uint32_t offset) {
  Target target;
  target.kind = Target::Kind::kElement;
  target.document = &document;
  target.offset = offset;
  return target;
}

Place PlaceOf(Server& server, const json& params) {
  Place place;
  place.document = &server.DocumentOf(params);
  Document& document = *place.document;
  place.offset = document.positions().GbkOffsetOf(
      PositionFrom(params.at("position")), server.encoding);
  // Set before the early return, so a document that did not compile reads as having no entry here.
  place.entry = XmlView::kNone;
  const CompiledDocument* compiled = document.Compiled(server.settings());
  if (compiled == nullptr || compiled->view().empty()) return place;
  const XmlView& view = compiled->view();
  place.entry = view.Innermost(place.offset);
  // The innermost element of the model around the place.
  for (uint32_t entry = place.entry; entry != XmlView::kNone;
       entry = view.Parent(entry)) {
    place.element = document.facts().At(view.Open(entry));
    if (place.element != nullptr) {
      place.elementEntry = entry;
      break;
    }
  }
  // On the element's own entry there is no value to follow, so the place stands for the element
  // itself.
  if (place.element == nullptr || place.entry == place.elementEntry) {
    return place;
  }
  const std::string_view name = view.Name(place.entry);
  const std::string_view value = view.Value(place.entry);
  // Only a value right inside the node or step (or its Logic) is its own.
  const uint32_t parent = view.Parent(place.entry);
  // For example, a RET0 inside a node's Logic has Logic as its parent and the node as its
  // grandparent.
  const bool own = parent == place.elementEntry ||
                   (parent != XmlView::kNone &&
                    view.Parent(parent) == place.elementEntry &&
                    view.Name(parent) == "Logic");
  if (!own) return place;
  const ElementKind kind = place.element->kind;
  if (JumpCode(name) >= 0 || name == "True" || name == "False") {
    place.isValue = true;
    AimAtJump(&place, name, value);
  } else if ((kind == ElementKind::kNode && name == "Target") ||
             (kind == ElementKind::kStep && name == "RefImpl")) {
    place.isValue = true;
    AimAtCall(server, &place, value);
  }
  return place;
}

// Takes the first document in workspace order that has both the module and the component. The kind
// stays kNone if there is none.
Target FindComponent(Server& server, const std::string& module,
                     const std::string& name) {
  Target target;
  target.module = module;
  target.name = name;
  target.type = kComponentCallNode;
  for (Document* document : server.Workspace()) {
    // Compiles before the facts are read, so each workspace document may cost a compile here.
    const CompiledDocument* compiled = document->Compiled(server.settings());
    if (compiled == nullptr || compiled->package() == nullptr ||
        document->module() != module) {
      continue;
    }
    const Component* component = document->facts().ComponentNamed(name);
    // Another document may share the module name, so the search goes on.
    if (component == nullptr) continue;
    target.kind = Target::Kind::kElement;
    target.document = document;
    target.offset = component->Offset;
    return target;
  }
  return target;
}

// Searches the files line by line as text, without parsing Python. The first match in folder order
// wins.
Target FindPythonFunction(Server& server, const std::string& module,
                          const std::string& name) {
  Target target;
  target.module = module;
  target.name = name;
  if (module.empty() || name.empty()) return target;
  const std::string wanted = "def " + name;
  // Without module folders set, the workspace's own folder is the one.
  std::vector<std::string> folders = server.Folders(server.settings().modules);
  if (folders.empty() && !server.root().empty()) folders.push_back(server.root());
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + module + ".py";
    std::ifstream file(path);
    if (!file) continue;
    std::string line;
    // Lines are numbered from 0, as the protocol does.
    for (uint32_t number = 0; std::getline(file, line); ++number) {
      // The match starts at column 0, so indented methods and "async def" are passed over.
      if (line.compare(0, wanted.size(), wanted) != 0) continue;
      // Looking for "run", this turns down "def runner(", where an "n" follows, but takes "def run
      // (".
      const size_t after = line.find_first_not_of(' ', wanted.size());
      if (after == std::string::npos || line[after] != '(') continue;
      target.kind = Target::Kind::kPythonFunction;
      target.path = path;
      target.line = number;
      return target;
    }
  }
  return target;
}

// Without a view or an entry at the offset, the range covers one unit, so there is still somewhere
// to go.
json StartTagRange(Server& server, Document& document, uint32_t offset) {
  const CompiledDocument* compiled = document.Compiled(server.settings());
  uint32_t end = offset + 1;
  if (compiled != nullptr && !compiled->view().empty()) {
    const uint32_t entry = compiled->view().EntryAt(offset);
    if (entry != XmlView::kNone) end = compiled->view().StartTagEnd(entry);
  }
  return RangeJson(document, offset, end, server.encoding);
}

// The entry must come from this document's view; that a view exists is taken for granted.
json ValueRange(Server& server, Document& document, uint32_t entry) {
  const CompiledDocument* compiled = document.Compiled(server.settings());
  uint32_t from = 0;
  const std::string_view value = compiled->view().Value(entry, &from);
  return RangeJson(document, from, from + static_cast<uint32_t>(value.size()),
                   server.encoding);
}

// The target must not be kNone: everything but a Python function is read through its document.
json LocationOf(Server& server, const Target& target) {
  if (target.kind == Target::Kind::kPythonFunction) {
    // The 4 is the length of "def ", so the range for "run" goes from 0 to 7.
    const uint32_t end = static_cast<uint32_t>(4 + target.name.size());
    return {{"uri", UriFromPath(target.path)},
            {"range",
             {{"start", PositionJson({target.line, 0})},
              {"end", PositionJson({target.line, end})}}}};
  }
  return {{"uri", target.document->uri()},
          {"range", StartTagRange(server, *target.document, target.offset)}};
}

// The reverse of AimAtJump: from a jump's source and code back to the value that spells it. For a
// step, code 1 is True and any other is False; for a node, code 3 is the RET3 under its Logic.
uint32_t JumpEntry(const Document& document, uint32_t from, bool isStep,
                   uint32_t code) {
  const CompiledDocument* compiled = document.compiled();
  if (compiled == nullptr || compiled->view().empty()) return XmlView::kNone;
  const XmlView& view = compiled->view();
  const uint32_t entry = view.EntryAt(from);
  if (entry == XmlView::kNone) return XmlView::kNone;
  if (isStep) return view.Child(entry, code == 1 ? "True" : "False");
  const std::string name = "RET" + std::to_string(code);
  return view.Child(view.Child(entry, "Logic"), name);
}

}  // namespace zemc
