#include "driver/compile_command.h"

#include <cstdio>
#include <string>

#include "base/regular_file.h"
#include "pipeline/compile.h"

namespace zemc {

namespace {

std::string CodeRange(uint32_t from, uint32_t below) {
  return "W" + std::to_string(diag::FirstWarningCode(from, below)) + " to W" +
         std::to_string(diag::LastWarningCode(from, below));
}

// A -w word zemc does not take fails the compile before the document is
// read, on the compiler's own line, so that the verdict follows it as for
// any other failure. Words for the migration warnings are taken without
// -p3 too, so that one set of words serves a build of both flavours; only
// -p3 names their codes.
bool RefusesWarnings(const CompileOptions& options, CompilerKind kind) {
  if (!options.warningRefused) return false;
  const std::string word(options.refusedWarning);
  constexpr uint32_t kMigration = diag::kFirstMigrationCode;
  std::string codes = CodeRange(0, kMigration);
  if (options.scriptFlavour == ScriptFlavour::kPython3) {
    codes += " and " + CodeRange(kMigration, UINT32_MAX);
  }
  Diagnostics(stdout, kind).Report<Msg::kWarningWordRefused>(codes.c_str(),
                                                             word.c_str());
  return true;
}

// Refused before the document is read: the script would be written over
// it. One file under two names, or through a link, is the same device and
// inode.
bool RefusesDestination(const CompileOptions& options, CompilerKind kind) {
  if (!SameFile(options.sourcePath, options.destinationPath)) return false;
  Diagnostics(stdout, kind).Report<Msg::kScriptIsSource>(
      options.destinationPath, options.sourcePath);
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

uint32_t RunProjectCommand(const CompileOptions& options) {
  if (RefusesWarnings(options, CompilerKind::kProject) ||
      RefusesDestination(options, CompilerKind::kProject)) {
    return 0;
  }
  return CompileProject(SettingsOf(options), stdout) ? 1 : 0;
}

uint32_t RunPackageCommand(const CompileOptions& options) {
  if (RefusesWarnings(options, CompilerKind::kPackage) ||
      RefusesDestination(options, CompilerKind::kPackage)) {
    return 0;
  }
  return CompilePackage(SettingsOf(options), stdout) ? 1 : 0;
}

}  // namespace zemc
