// The edits of a flow's names and numbers: rename a node, step, trade,
// inline function or component with everything that names it, renumber the
// nodes of a step or the steps of a trade. Each is computed as replacements
// of the values concerned and nothing else; anything that would change what
// the flow does (a collision, an Id out of range, a jump that would come to
// name another element, a name Python cannot use) is refused with one line
// naming the element and the reason.
#ifndef ZEMC_EDIT_FLOW_EDITS_H_
#define ZEMC_EDIT_FLOW_EDITS_H_

#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_document.h"
#include "edit/element_ref.h"
#include "edit/flow_places.h"
#include "edit/text_edit.h"

namespace zemc {

// One document an edit reads and changes.
struct EditedDocument {
  std::string path;
  std::string module;  // the module its script is: the file name without .xml
  EditDocument document;
  FlowPlaces places;
  TextEdit edit;
  // The text is UTF-8 (a document that declares it, or an editor's text)
  // rather than GBK: the user's Python beyond ASCII is then not tokenized.
  bool utf8 = false;
};

// Takes the document's bytes; false with `*why` (naming the path).
bool OpenEditedDocument(const std::string& path, std::string bytes,
                        EditedDocument* edited, std::string* why);

// Renames `what` to `to` (a name, or an Id for steps and nodes) in the
// documents: the element is looked for in each, the references to a
// component in all of them. The edits land in each document's `edit`.
bool RenameElement(const std::vector<EditedDocument*>& documents,
                   const ElementRef& what, std::string_view to,
                   std::string* why);

// Renumbers the nodes of `what` (a step or a component) 1, 2, 3, ... in
// document order, the entry node first and the exits last; or the steps of
// a trade 1, 2, 3, ... in document order. Every jump follows.
bool RenumberElement(EditedDocument* document, const ElementRef& what,
                     std::string* why);

// Sets the Data of `function` to the hex of `gbk`; a source that is the
// Data's own leaves it as it is written, whatever the case of its digits.
bool SetInlineSource(EditedDocument* document, const PyFunctionPlace& function,
                     const std::string& gbk, std::string* why);

}  // namespace zemc

#endif  // ZEMC_EDIT_FLOW_EDITS_H_
