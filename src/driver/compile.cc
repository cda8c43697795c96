#include "driver/compile.h"

#include <cstdio>
#include <string>

#include "package/package_compiler.h"
#include "project/project_compiler.h"

namespace zemc {

namespace {

// A -w word zemc does not take fails the compile before the document is
// read, on the compiler's own line, so that the verdict follows it as for
// any other failure.
bool RefusesWarnings(CompilerBase& compiler, const CompileOptions& options) {
  if (!options.warningRefused) return false;
  const std::string word(options.refusedWarning);
  compiler.Report<Msg::kWarningWordRefused>(
      diag::FirstWarningCode(), diag::LastWarningCode(), word.c_str());
  return true;
}

}  // namespace

uint32_t CompileProject(const CompileOptions& options) {
  ProjectCompiler compiler(stdout);
  if (RefusesWarnings(compiler, options)) return 0;
  compiler.warningPolicy = options.warnings;
  compiler.SetScriptFlavour(options.scriptFlavour);
  uint32_t result = compiler.Compile(options.sourcePath,
                                     options.destinationPath,
                                     options.virtualMode != 0 ? 1 : 0);
  compiler.Close();
  return result != 0 ? 1 : 0;
}

uint32_t CompilePackage(const CompileOptions& options) {
  PackageCompiler compiler(stdout);
  if (RefusesWarnings(compiler, options)) return 0;
  compiler.warningPolicy = options.warnings;
  compiler.SetScriptFlavour(options.scriptFlavour);
  uint32_t result =
      compiler.Compile(options.sourcePath, options.destinationPath);
  compiler.Close();
  return result != 0 ? 1 : 0;
}

}  // namespace zemc
