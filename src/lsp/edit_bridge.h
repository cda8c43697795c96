// The edit engine on the editor's texts: the documents the server holds
// read as edits read them, the element an edit names found at a place, and
// an edit checked (by compiling what a save would write) and handed to the
// client as one WorkspaceEdit.
#ifndef ZEMC_LSP_EDIT_BRIDGE_H_
#define ZEMC_LSP_EDIT_BRIDGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "edit/element_ref.h"
#include "edit/flow_edits.h"
#include "lsp/document.h"

namespace zemc {

class Server;

// A server document and its text as the edit engine reads it.
struct EditTarget {
  Document* document = nullptr;
  std::unique_ptr<EditedDocument> edited;
};

// The document's current text for editing; throws RequestError when it is
// not a document an edit can read.
EditTarget EditTargetOf(Document& document);
// Every document of the workspace that an edit can read, `first` first.
std::vector<EditTarget> WorkspaceTargets(Server& server, Document& first);

// What a rename at a place would rename, and the value under the place
// (its range in the editor's text, and its text).
struct RenameSubject {
  ElementRef what;
  ByteRange range;
  std::string current;
};
bool SubjectAt(const EditedDocument& edited, uint32_t textOffset,
               RenameSubject* subject);

// Checks the edits of `targets` (each must compile as before or better,
// as zemdoc checks them) and gives the WorkspaceEdit of those that change
// anything; throws RequestError naming the refusal.
nlohmann::json CheckedWorkspaceEdit(Server& server,
                                    std::vector<EditTarget>& targets,
                                    const std::string& label);

// The offset into the editor's text of a request's position.
uint32_t TextOffsetAt(Server& server, const Document& document,
                      const nlohmann::json& position);

}  // namespace zemc

#endif  // ZEMC_LSP_EDIT_BRIDGE_H_
