// Placeholder until the package compiler lands: mode 3 fails at loading.
#include "package/package_compiler.h"

namespace zemc {

PackageCompiler::~PackageCompiler() { Close(); }

uint32_t PackageCompiler::Compile(const char*, const char*) {
  Print("ERROR: CODE=%u DESP=Load Source XML Package failure!\n", 45u);
  return 0;
}

int PackageCompiler::BuildPackageObject() { return 0; }
int PackageCompiler::WritePackageScript(const char*) { return 0; }

}  // namespace zemc
