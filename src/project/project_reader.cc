// Placeholder until the document readers land.
#include "project/project_compiler.h"

namespace zemc {

int ProjectCompiler::BuildProjectObject() { return 0; }

}  // namespace zemc
