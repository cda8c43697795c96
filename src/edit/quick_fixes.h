// Fixes for the findings that have one meaning, each an edit of the
// document's bytes like any other: a Total set to its members' count, a
// jump to a missing node or step sent to the one Id it is a near miss of
// (or removed), the later of two elements of one Id renumbered to the first
// free Id, a PyFunction added for an inline node that calls a function
// nothing defines, and the mechanical Python 3 rewrites of the user's code.
#ifndef ZEMC_EDIT_QUICK_FIXES_H_
#define ZEMC_EDIT_QUICK_FIXES_H_

#include <string>
#include <vector>

#include "edit/flow_edits.h"

namespace zemc {

struct QuickFix {
  enum class Kind { kTotal, kJump, kDuplicate, kMissingFunction, kPython3 };
  Kind kind;
  std::string label;  // the element concerned
  std::string title;  // what the fix does, for a menu
  ByteRange where;    // the element the fix is offered on
  // The one meaning of the finding, applied by `zemdoc fix`; a fix that is
  // one of several choices is only offered.
  bool preferred = true;
  TextEdit edit;
};

// Every fix the document offers, in document order of the elements.
// `today` (YYYY-MM-DD) dates an added PyFunction.
std::vector<QuickFix> FindQuickFixes(const EditedDocument& document,
                                     const std::string& today);

// Today's date (UTC) as documents write it, YYYY-MM-DD.
std::string TodaysDate();

// The short name of a kind ("total", "jump", "duplicate", "function",
// "python3"), as `zemdoc fix --only` takes it.
const char* QuickFixKindName(QuickFix::Kind kind);

}  // namespace zemc

#endif  // ZEMC_EDIT_QUICK_FIXES_H_
