// The check every edit passes before it is written: the edited text is
// compiled as zemc compiles it, with every flow check, and must compile as
// the original did or better: no failure where there was none, no more
// warnings than before.
#ifndef ZEMC_EDIT_EDIT_CHECK_H_
#define ZEMC_EDIT_EDIT_CHECK_H_

#include <cstdint>
#include <string>

#include "pipeline/document_session.h"

namespace zemc {

struct CompileOutcome {
  bool ran = false;  // false when no compile could be run at all
  bool ok = false;
  uint32_t warnings = 0;
  std::string firstProblem;  // the first warning or error line
  std::string messages;      // every line the compile printed
  std::string script;        // the script written, when `ok`
};

// Compiles `text` as the document at `path` (a Project or a Package, as
// `isPackage` says) in a private temporary folder, with `-w all`.
CompileOutcome CompileText(const std::string& text, const std::string& path,
                           bool isPackage, const DocumentSettings& settings);

// Empty when `after` compiles as `before` or better, else the reason.
std::string CompareOutcomes(const CompileOutcome& before,
                            const CompileOutcome& after);

}  // namespace zemc

#endif  // ZEMC_EDIT_EDIT_CHECK_H_
