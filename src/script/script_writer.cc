// Placeholder until the script writer lands.
#include "project/project_compiler.h"

namespace zemc {

int ProjectCompiler::WriteScript(const char*) { return 0; }

}  // namespace zemc
