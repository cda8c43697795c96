// What a place in a document names, for the features that follow names:
// the element it stands in, and where a value there leads (a jump to a
// node or a step, a call of a PyFunction, a component or a Python
// function).
#ifndef ZEMC_LSP_PLACE_H_
#define ZEMC_LSP_PLACE_H_

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/document.h"

namespace zemc {

class Server;

struct Target {
  enum class Kind {
    kNone,
    kElement,         // a node, step, trade, PyFunction or component
    kPythonFunction,  // a def in a Python module of the module folders
  };
  Kind kind = Kind::kNone;
  Document* document = nullptr;  // the element's
  uint32_t offset = 0;           // its start tag's '<'
  // A Python function: its file and line (from 0), or a component or
  // function searched by name.
  std::string path;
  uint32_t line = 0;
  std::string module;
  std::string name;  // GBK
  uint32_t type = 0;  // the calling node's Type
};

struct Place {
  Document* document = nullptr;
  uint32_t offset = 0;        // the place in the GBK text
  uint32_t entry = 0;         // the innermost element (XmlView::kNone: none)
  const ElementFact* element = nullptr;  // the node, step... it is in
  uint32_t elementEntry = 0;
  bool isValue = false;   // on a jump value or call target
  Target target;          // where that value leads
};

// What the request's textDocument and position name. The place's element
// is null when the document has no model or the place is in none.
Place PlaceOf(Server& server, const nlohmann::json& params);

// The target of an element itself.
Target ElementTarget(Document& document, uint32_t offset);

// The component a module's package defines, anywhere in the workspace.
Target FindComponent(Server& server, const std::string& module,
                     const std::string& name);
// The def of a Python function in the module folders.
Target FindPythonFunction(Server& server, const std::string& module,
                          const std::string& name);

// The Location of a target: its start tag, or its def line.
nlohmann::json LocationOf(Server& server, const Target& target);
// The range of an element's start tag.
nlohmann::json StartTagRange(Server& server, Document& document,
                             uint32_t offset);
// The range of an element's value (between its tags).
nlohmann::json ValueRange(Server& server, Document& document, uint32_t entry);

// The element the node or step at `from` jumps with `code` through: its
// RETn element, or its True or False; kNone when the view has none.
uint32_t JumpEntry(const Document& document, uint32_t from, bool isStep,
                   uint32_t code);

}  // namespace zemc

#endif  // ZEMC_LSP_PLACE_H_
