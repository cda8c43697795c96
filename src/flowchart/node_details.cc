/*
 * Turns the steps and nodes drawn in a diagram into BoxDetails records, with texts converted from
 * GBK to UTF-8. DiagramDetails first builds two lookups, from cluster and number to box and from
 * step to id, because a jump may lead to something that comes later in the diagram. NodeDetails
 * and StepDetails then append their fields in a fixed order, resolving jumps through those
 * lookups. The function map is built beforehand by InlineFunctionsOf and holds pointers into the
 * project, so the project must outlive it.
 */
#include "flowchart/node_details.h"

#include <utility>

#include "base/source_encoding.h"
#include "model/document_order.h"
#include "model/jump_rules.h"

namespace zemc {
namespace {

// The model leaves absent texts null, and a std::string can't be built from a null pointer.
std::string Text(const char* gbk) {
  return gbk == nullptr ? std::string() : Utf8FromGbk(gbk);
}

DetailField Field(std::string name, std::string value) {
  DetailField field;
  field.name = std::move(name);
  if (!value.empty()) field.lines.push_back(std::move(value));
  return field;
}

// Unlike Field, an empty or null member still gets its line, so that line i stays member i. A null
// array gives no lines, whatever the count.
DetailField ListField(std::string name, char* const* texts, uint32_t count) {
  DetailField field;
  field.name = std::move(name);
  field.list = true;
  for (uint32_t i = 0; texts != nullptr && i < count; ++i) {
    field.lines.push_back(Text(texts[i]));
  }
  return field;
}

// "bankpkg" and "Debit" give "bankpkg.Debit"; without a module the method stands alone, with no
// leading dot.
std::string Target(const char* module, const char* method) {
  std::string target = Text(module);
  if (!target.empty()) target += '.';
  return target + Text(method);
}

// The boxes of the diagram by their cluster and number: where a jump of a
// node of that cluster arrives.
using BoxesByNumber = std::map<std::pair<size_t, std::string>, size_t>;

BoxesByNumber NumberBoxes(const Diagram& diagram) {
  BoxesByNumber boxes;
  for (size_t i = 0; i < diagram.boxes.size(); ++i) {
    const DiagramBox& box = diagram.boxes[i];
    // The cluster is part of the key because two steps may each have a node 3. Should one cluster
    // hold a number twice, the later box replaces the earlier.
    if (box.node != nullptr) boxes[{box.cluster, box.number}] = i;
  }
  return boxes;
}

// Each result code the document gives a target, with the node it names.
DetailField Logic(const Diagram& diagram, const DiagramBox& box,
                  const BoxesByNumber& numbers) {
  DetailField field;
  field.name = "Logic";
  field.list = true;
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    const uint32_t target = box.node->Logic[code];
    // Zero means the code has no target, so it gets no line; the line numbers therefore don't
    // follow the codes.
    if (target == 0) continue;
    std::string line = "RET" + std::to_string(code) + " \xE2\x86\x92 " +
                       std::to_string(target);
    // Looked up in the box's own cluster only: a number that exists just in another step counts as
    // no such node.
    const auto found = numbers.find({box.cluster, std::to_string(target)});
    line += found == numbers.end() ? " (no such node)"
                                   : " " + diagram.boxes[found->second].title;
    field.lines.push_back(std::move(line));
    // Pushed for a missing target too, as "", so that links and lines keep the same index.
    field.links.push_back(
        found == numbers.end() ? "" : diagram.boxes[found->second].id);
  }
  return field;
}

void AddDebug(const Node& node, BoxDetails* details) {
  details->fields.push_back(Field("IsDebug", node.IsDebug ? "1" : "0"));
  // With debugging off, any values still held in the debug members are left out.
  if (!node.IsDebug) return;
  details->fields.push_back(
      Field("Debug Result", std::to_string(node.DebugResult)));
  details->fields.push_back(Field("Debug Return", Text(node.DebugReturn)));
  details->fields.push_back(
      ListField("Debug Codes", node.DebugCodes, node.DebugCodeCount));
}

void AddFunction(const Node& node, const InlineFunctions& functions,
                 BoxDetails* details) {
  // For other node types `function` stays empty and `defined` false.
  if (node.Type != kInlineNode) return;
  // The writer calls the inline function of the Method: the name is the
  // whole Target.
  details->function = Text(node.Method);
  // The map's keys are the names as the model holds them, in GBK, so the lookup takes the raw
  // Method and not the converted `function`.
  const auto found = functions.find(node.Method != nullptr ? node.Method : "");
  // The name is already set by now, so the reader still learns which function is not defined.
  if (found == functions.end()) return;
  details->defined = true;
  details->code = SourceLines(Text(found->second->Data));
}

// The title, Id and Desp every node and step has.
BoxDetails Titled(const char* kind, const std::string& box,
                  const std::string& number, const std::string& title,
                  uint32_t id, const char* description) {
  BoxDetails details;
  details.id = box;
  details.title = kind + number;
  if (!title.empty()) details.title += " " + title;
  details.fields.push_back(Field("Id", std::to_string(id)));
  details.fields.push_back(Field("Description", Text(description)));
  return details;
}

BoxDetails NodeDetails(const Diagram& diagram, size_t index,
                       const InlineFunctions& functions,
                       const BoxesByNumber& numbers) {
  const DiagramBox& box = diagram.boxes[index];
  // The box must draw a node; DiagramDetails checks this before it calls.
  const Node& node = *box.node;
  BoxDetails details =
      Titled("Node ", box.id, box.number, box.title, node.Id, node.Desp);
  details.fields.push_back(Field(
      "Type", std::to_string(node.Type) + " (" + BoxKindName(box.kind) + ")"));
  details.fields.push_back(Field("Target", Target(node.Module, node.Method)));
  details.fields.push_back(ListField("InArgs", node.InArgs, node.InArgCount));
  details.fields.push_back(
      ListField("OutArgs", node.OutArgs, node.OutArgCount));
  details.fields.push_back(Logic(diagram, box, numbers));
  AddDebug(node, &details);
  AddFunction(node, functions, &details);
  // Both parts stay empty without a Method, since a module alone names no component.
  if (node.Type == kComponentCallNode && node.Method != nullptr) {
    details.componentModule = Text(node.Module);
    details.component = Text(node.Method);
  }
  return details;
}

// The box or frame of each step of a diagram.
using StepIds = std::map<const Step*, std::string>;

StepIds StepIdsOf(const Diagram& diagram) {
  StepIds ids;
  for (const DiagramCluster& cluster : diagram.clusters) {
    if (cluster.step != nullptr) ids[cluster.step] = cluster.id;
  }
  // Runs after the frames, so a step that had both a frame and a box would be linked to its box.
  for (const DiagramBox& box : diagram.boxes) {
    if (box.step != nullptr) ids[box.step] = box.id;
  }
  return ids;
}

DetailField StepJump(const char* name, uint32_t id, Step* const* slot,
                     const StepIds& ids) {
  const Step* target = StepJumpTarget(slot);
  // The slot alone can't tell an intended end from a broken jump; the id does. With no target, id
  // 0 ends the trade, while id 9 reads "Step 9 (no such step)".
  if (target == nullptr) {
    return Field(name, id == 0
                           ? "end of the trade"
                           : "Step " + std::to_string(id) + " (no such step)");
  }
  DetailField field = Field(name, "Step " + std::to_string(id));
  const auto found = ids.find(target);
  // The link follows the resolved step, not its number, and is "" when this diagram doesn't draw
  // that step.
  field.links.push_back(found == ids.end() ? "" : found->second);
  return field;
}

// A step drawn as one box or as the frame `id` round its nodes.
BoxDetails StepDetails(const Step& step, const std::string& id,
                       const std::string& number, const std::string& title,
                       const StepIds& ids) {
  BoxDetails details = Titled("Step ", id, number, title, step.Id, step.Desp);
  if (step.HasRef) {
    details.fields.push_back(
        Field("RefImpl", Target(step.RefModule, step.RefMethod)));
    details.componentModule = Text(step.RefModule);
    details.component = Text(step.RefMethod);
  }
  // A final step gets this one row; its True and False are not read.
  if (step.IsFinal) {
    details.fields.push_back(Field("True", "end of the trade"));
  } else {
    details.fields.push_back(StepJump("True", step.True, step.TrueSlot, ids));
    details.fields.push_back(
        StepJump("False", step.False, step.FalseSlot, ids));
  }
  return details;
}

}  // namespace

InlineFunctions InlineFunctionsOf(const Project& project) {
  InlineFunctions functions;
  for (const Segment* segment : InDocumentOrder(project.Segments)) {
    for (const PyFunction* function : InDocumentOrder(segment->PyFunctions)) {
      // emplace leaves an existing entry alone, which is what makes the first definition win;
      // assigning through operator[] would keep the last. Functions without a name are skipped, as
      // null can't become a key.
      if (function->Name != nullptr)
        functions.emplace(function->Name, function);
    }
  }
  return functions;
}

std::vector<BoxDetails> DiagramDetails(const Diagram& diagram,
                                       const InlineFunctions& functions) {
  const BoxesByNumber numbers = NumberBoxes(diagram);
  const StepIds ids = StepIdsOf(diagram);
  std::vector<BoxDetails> details;
  for (const DiagramCluster& cluster : diagram.clusters) {
    if (cluster.step != nullptr) {
      details.push_back(StepDetails(*cluster.step, cluster.id, cluster.number,
                                    cluster.title, ids));
    }
  }
  for (size_t i = 0; i < diagram.boxes.size(); ++i) {
    const DiagramBox& box = diagram.boxes[i];
    // A box that draws neither a node nor a step gets no entry, so a position in the result is not
    // an index into diagram.boxes; match the two by id.
    if (box.node != nullptr) {
      details.push_back(NodeDetails(diagram, i, functions, numbers));
    } else if (box.step != nullptr) {
      details.push_back(
          StepDetails(*box.step, box.id, box.number, box.title, ids));
    }
  }
  return details;
}

std::vector<std::string> SourceLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Stops once start reaches the size, so a final '\n' adds no empty line: for "a\n" start goes
  // from 0 to 2 and the loop ends with just "a".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t last = end;
    // The check against start keeps an empty first line from reading before the text. In "a\r\nb"
    // end is 2 and last becomes 1, giving "a"; a '\r' elsewhere in a line stays.
    if (last > start && text[last - 1] == '\r') --last;
    lines.push_back(text.substr(start, last - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace zemc
