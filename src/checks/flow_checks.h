// The flow checks of -w: faults a document compiles with that show only
// when a trade or component takes a certain path at run time.
#ifndef ZEMC_CHECKS_FLOW_CHECKS_H_
#define ZEMC_CHECKS_FLOW_CHECKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "diag/messages.h"
#include "model/project.h"
#include "model/package.h"

namespace zemc {

struct Finding {
  uint32_t code;     // printed as W<code>
  uint32_t offset;   // byte offset of the '<' of the element concerned
  std::string text;  // GBK, as the document's texts are
  // The Trade or Component the finding concerns; null for a finding about
  // the document as a whole.
  const void* owner;
  Msg message;   // the catalogue's line the text fills
  uint32_t end;  // past the end tag of the element concerned
};

// The findings in document order.
std::vector<Finding> CheckProject(const Project& project, bool virtualMode);
std::vector<Finding> CheckPackage(const Package& package);

}  // namespace zemc

#endif  // ZEMC_CHECKS_FLOW_CHECKS_H_
