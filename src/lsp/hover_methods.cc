// Hover: what an element is and where its jumps lead; the decoded Python
// of a PyFunction and a debug Code line, numbered; the summary of what a
// jump value or a call target names.
#include <fstream>
#include <sstream>

#include "base/source_encoding.h"
#include "lsp/element_text.h"
#include "lsp/method_table.h"
#include "lsp/place.h"
#include "lsp/server.h"
#include "model/jump_rules.h"

namespace zemc {
namespace {

using nlohmann::json;

std::string Numbered(const std::string& code) {
  std::string text = "```python\n";
  std::istringstream lines(code);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    text += (number < 10 ? " " : "") + std::to_string(number) + "  " + line + "\n";
  }
  return text + "```";
}

// Tells UTF-8 from GBK by the byte pattern: the lead byte gives the length, and the bytes after it
// must look like 10xxxxxx. The GBK pair D6 D0 fails, since D6 asks for one such byte and D0 is not
// one.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                                  : lead >= 0xE0 && lead < 0xF0   ? 3
                                  : lead >= 0xF0 && lead < 0xF5   ? 4
                                                                  : 0;
    // Refuses a byte that can't lead a character, and a character cut off by the end of the text,
    // before the loop below reads past it.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string TitleAt(const Document& document, uint32_t offset) {
  const ElementFact* element = document.facts().At(offset);
  return element != nullptr ? ElementTitle(*element) : "";
}

// Builds the text in order: title, type and target, the jumps, where a failure goes, and the debug
// stub. The table in `element.nodes` must be the one the node belongs to, as jump numbers are
// looked up in it.
std::string NodeSummary(Server& server, const Document& document,
                        const ElementFact& element) {
  const Node& node = *static_cast<const Node*>(element.record);
  std::string text = "**" + ElementName(element) + "** " +
                     ElementDescription(element);
  const char* words = NodeTypeWords(node.Type);
  text += "\n\n" + std::string(*words != '\0' ? words : "unknown type") +
          " (Type " + std::to_string(node.Type) + ")";
  // An entry node's target is left out even when the record has one.
  if (node.HasTarget && node.Type != kEntryNode) {
    text += ": `" + NodeTarget(node) + "`";
  }
  text += "\n";
  const NodeTable& table = *element.nodes;
  const uint32_t codes = LinkCodesOf(node);
  std::string jumps;
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    // Bit n of the mask stands for code n, so a mask of 5 offers codes 0 and 2; NamesJump then has
    // to agree before the code is listed.
    if ((codes >> code & 1) == 0 || !NamesJump(node, code, table)) continue;
    const Node* target = NodeAt(&table, node.Logic[code]);
    jumps += "- RET" + std::to_string(code) + " → ";
    // A jump to a node that isn't in the table is still listed with its number, so that the broken
    // link shows in the hover.
    jumps += target != nullptr ? TitleAt(document, target->Offset)
                               : "node " + std::to_string(node.Logic[code]) +
                                     ", which is missing";
    if (code == kHandlerCode && InstallsHandler(node)) jumps += " (handler)";
    jumps += "\n";
  }
  if (!jumps.empty()) text += "\n" + jumps;
  // The handler node takes precedence, and the false exit is used when there is none. Nothing is
  // said when the node found is the hovered node itself, which would point to itself.
  const Node* failure = HandlerNode(&table);
  if (failure == nullptr) failure = FalseExitNode(table);
  if (failure != nullptr && failure != &node) {
    text += "\nOn a failure: " + TitleAt(document, failure->Offset) + "\n";
  }
  if (server.settings().virtualMode && node.IsDebug) {
    // The answer is reduced to 1 or 0: a DebugResult of 5 reads as 1, and 0 or -1 as 0.
    text += "\nVirtual mode: a debug stub answering " +
            std::to_string(node.DebugResult > 0 ? 1 : 0);
    if (node.DebugReturn != nullptr) {
      text += ", returning `" + Utf8FromGbk(node.DebugReturn) + "`";
    }
    text += "\n";
  }
  return text;
}

std::string StepSummary(const Document& document, const ElementFact& element) {
  const Step& step = *static_cast<const Step*>(element.record);
  std::string text = "**" + ElementName(element) + "** " +
                     ElementDescription(element) + "\n\n";
  if (step.HasRef) {
    text += "calls component `" + Utf8FromGbk(step.RefModule) + "." +
            Utf8FromGbk(step.RefMethod) + "`\n\n";
  }
  // A final step returns here, before its exits are listed, so its True and False values are not
  // shown as jumps.
  if (step.IsFinal) return text + "the last step: True and False end the trade\n";
  const struct {
    const char* name;
    uint32_t id;
    Step* const* slot;
  } exits[] = {{"True", step.True, step.TrueSlot},
               {"False", step.False, step.FalseSlot}};
  for (const auto& exit : exits) {
    const Step* target = StepJumpTarget(exit.slot);
    text += std::string("- ") + exit.name + " → ";
    // Id 0 is tested before the target, because it means the end of the trade and not a missing
    // step. An id of 7 with no target reads "step 7, which is missing".
    if (exit.id == 0) {
      text += "end of the trade";
    } else if (target != nullptr) {
      text += TitleAt(document, target->Offset);
    } else {
      text += "step " + std::to_string(exit.id) + ", which is missing";
    }
    text += "\n";
  }
  return text;
}

std::string FunctionSummary(const ElementFact& element) {
  const PyFunction& function = *static_cast<const PyFunction*>(element.record);
  return "**" + ElementName(element) + "** " + ElementDescription(element) +
         "\n\n" + Numbered(Utf8FromGbk(function.Data));
}

std::string ComponentSummary(const Document& document,
                             const ElementFact& element) {
  const Component& component = *static_cast<const Component*>(element.record);
  std::string text = "**" + ElementName(element) + "** " +
                     ElementDescription(element) + "\n\n`" +
                     document.module() + "." + Utf8FromGbk(component.RefImpl) +
                     "`";
  // The count is left out, not shown as 0, when the component has no node table.
  if (component.Nodes != nullptr) {
    text += ", " + std::to_string(component.Nodes->Count) + " nodes";
  }
  return text + "\n";
}

// Kinds without a summary of their own, such as segments and trades, show just their title in
// bold.
std::string Summary(Server& server, const Document& document,
                    const ElementFact& element) {
  switch (element.kind) {
    case ElementKind::kNode:
      return NodeSummary(server, document, element);
    case ElementKind::kStep:
      return StepSummary(document, element);
    case ElementKind::kPyFunction:
      return FunctionSummary(element);
    case ElementKind::kComponent:
      return ComponentSummary(document, element);
    default:
      return "**" + ElementTitle(element) + "**";
  }
}

// The first lines of a Python function, from its def.
std::string PythonSummary(const Target& target) {
  std::ifstream file(target.path);
  std::string line;
  std::string code;
  for (uint32_t number = 0; std::getline(file, line); ++number) {
    if (number < target.line) continue;
    if (number > target.line + 9) break;
    code += line + "\n";
  }
  // Python 2 modules of this field are mostly GBK.
  if (!IsUtf8(code)) code = Utf8FromGbk(code.data(), code.size());
  return "`" + target.module + "." + target.name + "`\n\n```python\n" + code +
         "```";
}

// A place outside any element answers null, which the protocol reads as no hover. Otherwise the
// order of the tests matters: a value that names something is explained by its target, then a Code
// line is decoded, and what remains gets the summary of the element around it.
json Hover(Server& server, const json& params) {
  const Place place = PlaceOf(server, params);
  if (place.element == nullptr) return nullptr;
  std::string text;
  const CompiledDocument* compiled = place.document->compiled();
  const XmlView& view = compiled->view();
  const std::string_view name =
      place.entry != XmlView::kNone ? view.Name(place.entry) : "";
  if (place.isValue) {
    const Target& target = place.target;
    // The target may be in another document, so its facts and its summary are both taken from
    // `target.document`, not from the document under the cursor.
    if (target.kind == Target::Kind::kElement) {
      const ElementFact* element = target.document->facts().At(target.offset);
      if (element != nullptr) text = Summary(server, *target.document, *element);
    } else if (target.kind == Target::Kind::kPythonFunction) {
      text = PythonSummary(target);
    } else {
      text = "`" + std::string(view.Value(place.entry)) + "` is found nowhere";
    }
  } else if (name == "Code") {
    text = Numbered(Utf8FromGbk(std::string(view.Value(place.entry)).c_str()));
  } else {
    text = Summary(server, *place.document, *place.element);
  }
  // Without an entry under the cursor, the element's own entry is used, so a valid one is at hand
  // for the range.
  const uint32_t entry =
      place.entry != XmlView::kNone ? place.entry : place.elementEntry;
  // The range marks what the text is about: the value for a jump, call target or Code, and the
  // start tag for an element, so that hovering doesn't highlight its whole body.
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", place.isValue || name == "Code"
                        ? ValueRange(server, *place.document, entry)
                        : StartTagRange(server, *place.document,
                                        place.element->offset)}};
}

void Advertise(const Server&, json& capabilities) {
  capabilities["hoverProvider"] = true;
}

constexpr Method kMethods[] = {
    {"textDocument/hover", Hover, nullptr},
};

}  // namespace

const MethodTable kHoverMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
