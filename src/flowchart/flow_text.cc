/*
 * Renders the same model as indented plain text, from a document's head down to groups, then
 * trades or components with their steps and nodes. Elements come in document order, so the
 * position of a line carries meaning too. The model's GBK strings pass through Quoted, which
 * converts them to UTF-8 and escapes them through Escaped, the routine the JSON writer shares with
 * a different control format. Errors are placed directly under the heading of the trade or
 * component they belong to.
 */
#include "flowchart/flow_text.h"

#include <algorithm>
#include <cstdio>

#include "base/source_encoding.h"
#include "flowchart/node_details.h"
#include "model/document_order.h"

namespace zemc {
namespace {

// Widening to int64_t lets signed values and uint32_t values, such as a Logic code, print through
// one function without changing sign.
std::string Number(int64_t value) { return std::to_string(value); }

// A split Target or RefImpl whole again, as the document wrote it.
std::string Joined(const char* module, const char* method) {
  // The parts stay in GBK here because callers hand the result to Quoted, which does the
  // conversion. A null method leaves just the module and its dot.
  std::string joined = module != nullptr ? std::string(module) + "." : "";
  return joined + (method != nullptr ? method : "");
}

// A null array prints as () whatever the count says, and a null entry prints as a bare dash
// through Quoted. Two texts a and b give ("a","b").
std::string List(char* const* texts, uint32_t count) {
  std::string list = "(";
  for (uint32_t i = 0; texts != nullptr && i < count; ++i) {
    if (i != 0) list += ',';
    list += Quoted(texts[i]);
  }
  return list + ")";
}

// The nodes that run, in document order: where a later node took an Id
// the earlier one is gone from the script, and the first Type-4 node read
// is the false exit, so order is part of the flow.
std::vector<const Node*> NodesInDocumentOrder(const NodeTable& table) {
  std::vector<const Node*> nodes;
  for (uint32_t id = 0; id < table.SlotCount; ++id) {
    if (const Node* node = NodeAt(&table, id)) nodes.push_back(node);
  }
  // The table is laid out by Id, so the nodes are first gathered in that order and then sorted by
  // their Offset in the source.
  std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
    return a->Offset < b->Offset;
  });
  return nodes;
}

void AddNode(const Node& node, const std::string& indent, std::string* text) {
  *text += indent + "Node " + Number(node.Id) + " type=" + Number(node.Type) +
           " desp=" + Quoted(node.Desp);
  if (node.Method != nullptr) {
    *text += " target=" + Quoted(Joined(node.Module, node.Method).c_str());
  }
  *text += " level=" + Number(node.Level) + " style=" + Number(node.Style) +
           " in=" + List(node.InArgs, node.InArgCount) +
           " out=" + List(node.OutArgs, node.OutArgCount);
  if (node.IsDebug) {
    *text += " debug result=" + Number(node.DebugResult) +
             " return=" + Quoted(node.DebugReturn) +
             " codes=" + List(node.DebugCodes, node.DebugCodeCount);
  }
  // Zero means no jump for that code and is left out, so a node with only Logic[1] set to 7 ends
  // in " RET1=7".
  for (uint32_t code = 0; code < kLogicCodes; ++code) {
    if (node.Logic[code] != 0) {
      *text += " RET" + Number(code) + "=" + Number(node.Logic[code]);
    }
  }
  *text += '\n';
}

void AddNodes(const NodeTable* table, const std::string& indent,
              std::string* text) {
  if (table == nullptr) return;
  for (const Node* node : NodesInDocumentOrder(*table)) {
    AddNode(*node, indent, text);
  }
}

void AddFields(const char* kind, const MemberList<Field>* fields,
               std::string* text) {
  for (const Field* field : InDocumentOrder(fields)) {
    *text += "      " + std::string(kind) + " " + Quoted(field->Name) +
             " outside=" + Quoted(field->Outside) +
             " desp=" + Quoted(field->Desp) + " type=" + Number(field->Type) +
             " length=" + Number(field->Length) +
             " optional=" + Number(field->Optional) +
             " default=" + Quoted(field->Default) + "\n";
  }
}

void AddStep(const Step& step, std::string* text) {
  *text += "    Step " + Number(step.Id) + " desp=" + Quoted(step.Desp) +
           " true=" + Number(step.True) + " false=" + Number(step.False) +
           " quote=" + Number(step.Quote) + " usage=" + Number(step.Usage);
  // The reference is printed whenever the step has one, even if its usage and quote values mean it
  // is not the thing called.
  if (step.HasRef) {
    *text += " ref=" + Quoted(Joined(step.RefModule, step.RefMethod).c_str());
  }
  *text += '\n';
  AddNodes(step.Nodes, "      ", text);
}

}  // namespace

// The dash for null has no quotes, which keeps it apart from a real text "-", printed with them.
std::string Quoted(const char* gbk) {
  if (gbk == nullptr) return "-";
  return "\"" + Escaped(Utf8FromGbk(gbk), "\\x%02X") + "\"";
}

std::string Escaped(const std::string& utf8, const char* controlFormat) {
  std::string quoted;
  for (const char c : utf8) {
    // Where char is signed, the bytes of a multibyte UTF-8 character are negative and would pass
    // the test for values below 0x20. The cast prevents that, and such bytes are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, controlFormat, byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string HeadText(const Project& project) {
  const ProjectHead* head = project.Head;
  // Without a head there is nothing to read names from, so the bare word is printed instead of
  // dashes.
  if (head == nullptr) return "Project\n";
  return "Project " + Quoted(head->Name) + " desp=" + Quoted(head->Desp) +
         " author=" + Quoted(head->Author) + "\n";
}

std::string HeadText(const Package& package) {
  return "Package " + Quoted(package.Name) + " desp=" + Quoted(package.Desp) +
         "\n";
}

std::string GroupText(const Segment& segment) {
  std::string text = "Segment " + Quoted(segment.Name) +
                     " desp=" + Quoted(segment.Desp) + "\n";
  for (const PyFunction* function : InDocumentOrder(segment.PyFunctions)) {
    text += "  PyFunction " + Quoted(function->Name) +
            " desp=" + Quoted(function->Desp) + "\n";
    // The function body is converted as a whole before it is cut into lines. The lines are printed
    // raw, not escaped, so the code stays readable.
    for (const std::string& line : SourceLines(Utf8FromGbk(function->Data))) {
      // A blank line stays blank rather than gaining the indent.
      if (!line.empty()) text += "      " + line;
      text += '\n';
    }
  }
  return text;
}

std::string DiagramText(const Trade& trade,
                        const std::vector<ErrorChain>& errors) {
  std::string text = "  Trade " + Quoted(trade.Name) +
                     " desp=" + Quoted(trade.Desp) + "\n" +
                     ErrorText(errors, "    ");
  for (const Context* context : InDocumentOrder(trade.RefDicts)) {
    text += "    Context " + Number(context->Id) +
            " desp=" + Quoted(context->Desp) + "\n";
    AddFields("Request", context->Request, &text);
    AddFields("Respon", context->Respon, &text);
  }
  // A trade without a step table is treated like one with an empty table, and both print the "(no
  // steps)" line.
  const std::vector<const Step*> steps =
      trade.Steps != nullptr ? StepsInDocumentOrder(*trade.Steps)
                             : std::vector<const Step*>();
  if (steps.empty()) text += "    (no steps)\n";
  for (const Step* step : steps) AddStep(*step, &text);
  return text;
}

std::string DiagramText(const Component& component,
                        const std::vector<ErrorChain>& errors) {
  std::string text = "Component " + Quoted(component.RefImpl) +
                     " id=" + Number(component.Id) +
                     " usage=" + Number(component.Usage) +
                     " desp=" + Quoted(component.Desp) + "\n" +
                     ErrorText(errors, "  ");
  // The table is tested for null first because the ordering function takes a reference. A table
  // whose slots are all empty also counts as having no nodes, and AddNodes then adds nothing.
  if (component.Nodes == nullptr ||
      NodesInDocumentOrder(*component.Nodes).empty()) {
    text += "  (no nodes)\n";
  }
  AddNodes(component.Nodes, "  ", &text);
  return text;
}

std::string ErrorText(const std::vector<ErrorChain>& errors,
                      const std::string& indent) {
  std::string text;
  for (const ErrorChain& chain : errors) {
    for (const std::string& line : chain.lines) {
      text += indent + "! " + line + "\n";
    }
    // The closing line follows the chain's own lines and is repeated for each chain that stops the
    // compile. With no errors the result is empty, so callers can append it without a test.
    if (chain.stopsCompile) {
      text += indent + "! zemc writes no script: ZEMC:FAILED!\n";
    }
  }
  return text;
}

}  // namespace zemc
