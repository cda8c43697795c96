#include "driver/compile.h"

#include <cstdio>

#include "package/package_compiler.h"
#include "project/project_compiler.h"

namespace zemc {

uint32_t CompileProject(const char* sourcePath, const char* destinationPath,
                        uint32_t virtualFlag, ScriptFlavour flavour) {
  ProjectCompiler compiler(stdout);
  compiler.SetScriptFlavour(flavour);
  uint32_t result = compiler.Compile(sourcePath, destinationPath, virtualFlag);
  compiler.Close();
  return result != 0 ? 1 : 0;
}

uint32_t CompilePackage(const char* sourcePath, const char* destinationPath,
                        ScriptFlavour flavour) {
  PackageCompiler compiler(stdout);
  compiler.SetScriptFlavour(flavour);
  uint32_t result = compiler.Compile(sourcePath, destinationPath);
  compiler.Close();
  return result != 0 ? 1 : 0;
}

}  // namespace zemc
