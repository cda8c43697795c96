// Reading a Project document into the model: the head, the segments, their
// inline Python functions and trades, each trade's reference dictionaries
// and regulation.
#ifndef ZEMC_PROJECT_PROJECT_READER_H_
#define ZEMC_PROJECT_PROJECT_READER_H_

#include "model/project.h"
#include "read/reader_context.h"

namespace zemc {

// Reads the context's document into a model built in its pool. False
// after the failure's lines; *model is then what was read before it (null
// when nothing was), never a whole model. Prints the progress lines up to
// "ZEMC:Object Compiled!".
bool ReadProject(ReaderContext& ctx, Project** model);

}  // namespace zemc

#endif  // ZEMC_PROJECT_PROJECT_READER_H_
