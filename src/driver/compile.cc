#include "driver/compile.h"

#include <cstdio>
#include <string>

#include "pipeline/compile.h"

namespace zemc {

namespace {

// A -w word zemc does not take fails the compile before the document is
// read, on the compiler's own line, so that the verdict follows it as for
// any other failure.
bool RefusesWarnings(const CompileOptions& options, CompilerKind kind) {
  if (!options.warningRefused) return false;
  const std::string word(options.refusedWarning);
  Diagnostics diagnostics(stdout, kind);
  constexpr uint32_t kMigration = diag::kFirstMigrationCode;
  if (options.scriptFlavour != ScriptFlavour::kPython3) {
    // Words for the migration warnings are taken all the same, so that
    // one set of words serves a build of both flavours.
    diagnostics.Report<Msg::kWarningWordRefused>(
        diag::FirstWarningCode(0, kMigration),
        diag::LastWarningCode(0, kMigration), word.c_str());
    return true;
  }
  diagnostics.Report<Msg::kWarningWordRefusedP3>(
      diag::FirstWarningCode(0, kMigration),
      diag::LastWarningCode(0, kMigration),
      diag::FirstWarningCode(kMigration), diag::LastWarningCode(kMigration),
      word.c_str());
  return true;
}

CompileSettings SettingsOf(const CompileOptions& options) {
  CompileSettings settings;
  settings.sourcePath = options.sourcePath;
  settings.destinationPath = options.destinationPath;
  settings.document.virtualMode = options.virtualMode != 0;
  settings.document.flavour = options.scriptFlavour;
  settings.warnings = options.warnings;
  return settings;
}

}  // namespace

uint32_t CompileProject(const CompileOptions& options) {
  if (RefusesWarnings(options, CompilerKind::kProject)) return 0;
  return CompileProject(SettingsOf(options), stdout) ? 1 : 0;
}

uint32_t CompilePackage(const CompileOptions& options) {
  if (RefusesWarnings(options, CompilerKind::kPackage)) return 0;
  return CompilePackage(SettingsOf(options), stdout) ? 1 : 0;
}

}  // namespace zemc
