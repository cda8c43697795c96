#include "driver/compile.h"

#include <cstdio>

#include "pipeline/compile.h"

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

CompileSettings SettingsOf(const CompileOptions& options) {
  CompileSettings settings;
  settings.sourcePath = options.sourcePath;
  settings.destinationPath = options.destinationPath;
  settings.document.virtualMode = options.virtualMode != 0;
  settings.document.flavour = options.scriptFlavour;
  settings.flowChecks = FlowChecksOf(options);
  return settings;
}

}  // namespace

uint32_t CompileProject(const CompileOptions& options) {
  return CompileProject(SettingsOf(options), stdout) ? 1 : 0;
}

uint32_t CompilePackage(const CompileOptions& options) {
  return CompilePackage(SettingsOf(options), stdout) ? 1 : 0;
}

}  // namespace zemc
