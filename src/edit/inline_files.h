// A document's inline functions as a folder of Python files, one
// <Name>.py each, so that the user's Python can be edited, linted and
// tested with ordinary tools and put back.
#ifndef ZEMC_EDIT_INLINE_FILES_H_
#define ZEMC_EDIT_INLINE_FILES_H_

#include <string>

#include "edit/flow_edits.h"

namespace zemc {

enum class InlineFilesStatus { kDone, kRefused, kFailed };

// Writes every inline function of the document into `folder` (made when
// missing), each file whole; `*why` names what stopped it.
InlineFilesStatus ExtractInlineSources(const EditedDocument& document,
                                       const std::string& folder,
                                       std::string* why);

// Sets the Data of every inline function whose file `folder` holds (the
// others are left alone) into the document's edit.
InlineFilesStatus ApplyInlineSources(EditedDocument* document,
                                     const std::string& folder,
                                     std::string* why);

// Sets one function's Data from a Python file.
InlineFilesStatus SetSourceFromFile(EditedDocument* document,
                                    const PyFunctionPlace& function,
                                    const std::string& file, std::string* why);

}  // namespace zemc

#endif  // ZEMC_EDIT_INLINE_FILES_H_
