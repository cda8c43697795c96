// Rename, as the edit engine renames: a node's or step's Id with every jump
// that names it, a trade's name, a PyFunction with its calls, a component
// with its calls in every document of the workspace. prepareRename says
// what a place would rename; rename answers one checked WorkspaceEdit, or
// the refusal in one line.
#include "lsp/edit_bridge.h"
#include "lsp/method_table.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

// The subject at the request's place; throws when there is none.
RenameSubject SubjectOf(Server& server, Document& document,
                        const EditedDocument& edited, const json& params) {
  RenameSubject subject;
  if (!SubjectAt(edited, TextOffsetAt(server, document, params.at("position")),
                 &subject)) {
    throw RequestError{kRequestFailed,
                       "nothing to rename here: place the cursor on an Id, a "
                       "jump, a trade's or a PyFunction's Name, a RefImpl or "
                       "a call's Target"};
  }
  return subject;
}

json PrepareRename(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  const EditTarget target = EditTargetOf(document);
  const RenameSubject subject = SubjectOf(server, document, *target.edited, params);
  const PositionMap& positions = document.positions();
  return {{"range",
           {{"start", PositionJson(positions.TextPositionOf(subject.range.begin,
                                                            server.encoding))},
            {"end", PositionJson(positions.TextPositionOf(subject.range.end,
                                                          server.encoding))}}},
          {"placeholder", subject.current}};
}

json Rename(Server& server, const json& params) {
  Document& document = server.DocumentOf(params);
  const std::string to = params.at("newName").get<std::string>();
  std::vector<EditTarget> targets;
  targets.push_back(EditTargetOf(document));
  RenameSubject subject = SubjectOf(server, document, *targets.front().edited, params);
  // A component's calls stand in every document of the workspace.
  if (subject.what.kind == ElementRef::Kind::kComponent) {
    targets = WorkspaceTargets(server, document);
  }
  std::vector<EditedDocument*> edited;
  for (EditTarget& target : targets) edited.push_back(target.edited.get());
  std::string why;
  subject.what.label = ElementLabel(subject.what);
  if (!RenameElement(edited, subject.what, to, &why)) {
    throw RequestError{kRequestFailed, why};
  }
  return CheckedWorkspaceEdit(server, targets, "rename to " + to);
}

void Advertise(const Server&, json& capabilities) {
  capabilities["renameProvider"] = {{"prepareProvider", true}};
}

constexpr Method kMethods[] = {
    {"textDocument/prepareRename", PrepareRename, nullptr},
    {"textDocument/rename", Rename, nullptr},
};

}  // namespace

const MethodTable kRenameMethods = MakeMethodTable(kMethods, Advertise);

}  // namespace zemc
