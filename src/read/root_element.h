// The name of a document's root element, which says whether it is a
// Project or a Package.
#ifndef ZEMC_READ_ROOT_ELEMENT_H_
#define ZEMC_READ_ROOT_ELEMENT_H_

#include <string>
#include <string_view>

namespace zemc {

// The name of the first element of `text`, past a byte-order mark and the
// declaration, processing instructions, comments and DOCTYPE before it;
// "" when anything else comes first. The readers' own lookups cannot tell:
// they find an element written inside a comment as well.
std::string RootElementName(std::string_view text);

// The same for the document at `path`, read as zemc loads it; "" when it
// cannot be read.
std::string RootElementOf(const char* path);

}  // namespace zemc

#endif  // ZEMC_READ_ROOT_ELEMENT_H_
