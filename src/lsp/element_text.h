// The words the editor features show for elements: a node's Type, an
// element's name with its description, a short summary. Texts are UTF-8.
#ifndef ZEMC_LSP_ELEMENT_TEXT_H_
#define ZEMC_LSP_ELEMENT_TEXT_H_

#include <cstdint>
#include <string>

#include "lsp/document_facts.h"

namespace zemc {

// "list call", "entry"...; "" for a Type no node has.
const char* NodeTypeWords(uint32_t type);
// The element's label, as zemc's messages name it
// ("Trade(W200).Step[2].Node[3]", "Component(Debit)", "PyFunction Check");
// "Segment S1" and "Project" for the elements messages never name.
std::string ElementName(const ElementFact& element);
// The element's description, "" when it has none.
std::string ElementDescription(const ElementFact& element);
// The name and, where there is one, the description after it.
std::string ElementTitle(const ElementFact& element);
// A node's target as written, "module.function".
std::string NodeTarget(const Node& node);

}  // namespace zemc

#endif  // ZEMC_LSP_ELEMENT_TEXT_H_
