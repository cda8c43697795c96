// Reading a Package document into the model: the head, the components and,
// through the node-list reader shared with trade steps, each component's
// nodes.
#ifndef ZEMC_PACKAGE_PACKAGE_READER_H_
#define ZEMC_PACKAGE_PACKAGE_READER_H_

#include "model/package.h"
#include "read/reader_context.h"

namespace zemc {

// Reads the context's document into a model built in its pool. False
// after the failure's lines; *model is then what was read before it (null
// when nothing was), never a whole model. Prints the progress lines up to
// "ZEMC:Object Compiled!".
bool ReadPackage(ReaderContext& ctx, Package** model);

}  // namespace zemc

#endif  // ZEMC_PACKAGE_PACKAGE_READER_H_
