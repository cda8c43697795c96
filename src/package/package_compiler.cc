// The pipeline of mode 3: load the document, build the model, write the
// script, stopping at the first stage that fails.
#include "package/package_compiler.h"

#include "flow/flow_report.h"

#include "base/source_buffer.h"

namespace zemc {

PackageCompiler::PackageCompiler(FILE* messages, FaultPlan faults)
    : CompilerBase(messages, faults, CompilerKind::kPackage) {}

PackageCompiler::~PackageCompiler() {
  Close();
  package = nullptr;
}

uint32_t PackageCompiler::Read(const char* sourcePath) {
  if (LoadSourceFile(sourcePath) != 0) {
    Report<Msg::kLoadPackageFailed>();
    ReleaseSource(&source);
    return 0;
  }
  const bool built = BuildPackageObject();
  // Only the readers look elements up.
  elements.Clear();
  if (!built) {
    Report<Msg::kBuildPackageFailed>();
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

uint32_t PackageCompiler::Compile(const char* sourcePath,
                                  const char* destinationPath) {
  if (Read(sourcePath) == 0) return 0;
  if (!CheckFlows()) {
    ReleaseSource(&source);
    return 0;
  }
  ReleaseSourceBeforeWriting();
  // The model stands whole here, so any refusal is the writers'; a script
  // written without that memory is not the script of the document.
  if (!WritePackageScript(destinationPath) || MemoryRefused()) {
    Report<Msg::kBuildScriptFailed>();
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

bool PackageCompiler::CheckFlows() {
  if (warningPolicy.enabled() &&
      !ReportFindings(*this, CheckPackage(*package))) {
    return false;
  }
  ImportClash clash;
  if (!FindImportClash(*package, &clash)) return true;
  ReportImportClash(*this, clash);
  Report<Msg::kBuildScriptFailed>();
  return false;
}

}  // namespace zemc
