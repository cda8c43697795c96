// Code actions: the quick fixes of the findings that have one meaning at
// the range asked about (each a checked WorkspaceEdit, the one meaning
// preferred), a suppress action for each warning diagnostic, renumbering
// the nodes of the step or component and the steps of the trade the range
// is in, and on an inline
// function its source opened by command.
#include <algorithm>

#include "edit/quick_fixes.h"
#include "lsp/edit_bridge.h"
#include "lsp/method_table.h"
#include "lsp/server.h"
#include "model/identity.h"

namespace zemc {
namespace {

using nlohmann::json;

// Each offered fix is checked by two compiles: a request over a whole
// large document offers the first ones only.
constexpr size_t kMaxCheckedFixes = 24;

bool Overlaps(ByteRange a, uint32_t begin, uint32_t end) {
  return a.begin <= end && begin <= a.end;
}

// The edit as an action, when it passes the check.
void AddEditAction(Server& server, EditTarget& target, TextEdit edit,
                   const std::string& title, const char* kind, bool preferred,
                   json* actions) {
  target.edited->edit = std::move(edit);
  std::vector<EditTarget> targets;
  targets.push_back(std::move(target));
  try {
    json action = {{"title", title}, {"kind", kind},
                   {"edit", CheckedWorkspaceEdit(server, targets, title)}};
    if (preferred) action["isPreferred"] = true;
    if (!action["edit"]["changes"].empty()) actions->push_back(std::move(action));
  } catch (const RequestError&) {
    // A fix that would compile worse is not offered.
  }
  target = std::move(targets.front());
}

void SuppressActions(const json& context, json* actions) {
  std::vector<std::string> codes;
  for (const json& diagnostic : context.value("diagnostics", json::array())) {
    const json code = diagnostic.value("code", json());
    if (!code.is_string()) continue;
    const std::string text = code.get<std::string>();
    if (text.size() < 2 || text[0] != 'W' ||
        std::find(codes.begin(), codes.end(), text) != codes.end()) {
      continue;
    }
    codes.push_back(text);
    const std::string title = "Suppress " + text + " in zemls.json";
    actions->push_back(
        {{"title", title},
         {"kind", "quickfix"},
         {"command", {{"title", title}, {"command", "zemls.suppress"},
                      {"arguments", json::array({text})}}}});
  }
}

// The renumberings of the step (or component) and the trade the range
// starts in.
void RenumberActions(const Document& document, const EditTarget& target,
                     uint32_t at, json* actions) {
  const EditDocument& text = target.edited->document;
  const auto inside = [&](uint32_t element) {
    const ByteRange whole = text.Whole(element);
    return at >= whole.begin && at <= whole.end;
  };
  ElementRef nodes;
  ElementRef steps;
  for (const TradePlace& trade : target.edited->places.trades) {
    if (!inside(trade.element)) continue;
    steps.kind = ElementRef::Kind::kTrade;
    steps.owner = trade.name.text;
    for (const StepPlace& step : trade.stepList) {
      if (!inside(step.element) || step.id.Number() < 0) continue;
      nodes.kind = ElementRef::Kind::kStep;
      nodes.owner = trade.name.text;
      nodes.step = step.id.Number();
    }
  }
  for (const ComponentPlace& component : target.edited->places.components) {
    if (!inside(component.element)) continue;
    nodes.kind = ElementRef::Kind::kComponent;
    nodes.owner = component.refImpl.text;
  }
  // Run as a command: the edit is made and checked only when chosen, not
  // at every move of the cursor.
  for (ElementRef* what : {&nodes, &steps}) {
    if (what->owner.empty()) continue;
    const std::string title = std::string("Renumber the ") +
                              (what == &nodes ? "nodes" : "steps") + " of " +
                              ElementLabel(*what) + " 1, 2, 3, ...";
    actions->push_back(
        {{"title", title},
         {"kind", "refactor.rewrite"},
         {"command", {{"title", title},
                      {"command", "zemls.renumber"},
                      {"arguments", json::array({{{"uri", document.uri()}},
                                                 ElementLabel(*what)})}}}});
  }
}

void SourceAction(const json& params, const EditTarget& target, uint32_t at,
                  json* actions) {
  for (const PyFunctionPlace& function : target.edited->places.functions) {
    const ByteRange whole = target.edited->document.Whole(function.element);
    if (at < whole.begin || at > whole.end) continue;
    const std::string title = "Edit the Python of " + PyFunctionLabel(function);
    actions->push_back(
        {{"title", title},
         {"kind", "refactor"},
         {"command",
          {{"title", title},
           {"command", "zemls.decodedSource"},
           {"arguments", json::array({{{"textDocument", params.at("textDocument")},
                                       {"position", params.at("range").at("start")}}})}}}});
  }
}

json CodeAction(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  json actions = json::array();
  const json& range = params.at("range");
  const uint32_t begin = TextOffsetAt(server, document, range.at("start"));
  const uint32_t end = TextOffsetAt(server, document, range.at("end"));
  SuppressActions(params.value("context", json::object()), &actions);
  EditTarget target;
  try {
    target = EditTargetOf(document);
  } catch (const RequestError&) {
    return actions;  // not a document an edit can read: no fixes
  }
  size_t checked = 0;
  for (QuickFix& fix : FindQuickFixes(*target.edited, TodaysDate())) {
    if (!Overlaps(fix.where, begin, end) || checked++ >= kMaxCheckedFixes) continue;
    AddEditAction(server, target, std::move(fix.edit), fix.label + ": " + fix.title,
                  "quickfix", fix.preferred, &actions);
  }
  RenumberActions(document, target, begin, &actions);
  SourceAction(params, target, begin, &actions);
  return actions;
}

void Advertise(const Server&, json& capabilities) {
  capabilities["codeActionProvider"] = {
      {"codeActionKinds", json::array({"quickfix", "refactor", "refactor.rewrite"})}};
}

constexpr Method kMethods[] = {
    {"textDocument/codeAction", CodeAction, nullptr},
};

}  // namespace

const MethodTable kCodeActionMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
