#include "driver/compile.h"

#include <cstdio>

#include "package/package_compiler.h"
#include "project/project_compiler.h"

namespace zemc {

namespace {

FlowChecks FlowChecksOf(const CompileOptions& options) {
  switch (options.flowChecks) {
    case 1:
      return FlowChecks::kWarn;
    case 2:
      return FlowChecks::kError;
    default:
      return FlowChecks::kOff;
  }
}

}  // namespace

uint32_t CompileProject(const CompileOptions& options) {
  ProjectCompiler compiler(stdout);
  compiler.flowChecks = FlowChecksOf(options);
  compiler.SetScriptFlavour(options.scriptFlavour);
  uint32_t result = compiler.Compile(options.sourcePath,
                                     options.destinationPath,
                                     options.virtualMode != 0 ? 1 : 0);
  compiler.Close();
  return result != 0 ? 1 : 0;
}

uint32_t CompilePackage(const CompileOptions& options) {
  PackageCompiler compiler(stdout);
  compiler.flowChecks = FlowChecksOf(options);
  compiler.SetScriptFlavour(options.scriptFlavour);
  uint32_t result =
      compiler.Compile(options.sourcePath, options.destinationPath);
  compiler.Close();
  return result != 0 ? 1 : 0;
}

}  // namespace zemc
