// A trade's regulation: its steps, each implemented by a referenced
// component or by its own nodes, in a table indexed by step Id.
#ifndef ZEMC_PROJECT_REGULATION_READER_H_
#define ZEMC_PROJECT_REGULATION_READER_H_

#include "model/project.h"
#include "read/reader_context.h"
#include "xml/xml_element.h"

namespace zemc {

// Reads the Regulation inside the trade's element into trade->Steps and
// registers the trade's imports. Prints its own lines; 1 or 0. A failed
// regulation leaves trade->Steps null.
int ReadRegulation(ReaderContext& ctx, Trade* trade,
                   const XmlElement* tradeElement);

}  // namespace zemc

#endif  // ZEMC_PROJECT_REGULATION_READER_H_
