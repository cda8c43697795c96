#include "project/project_compiler.h"

#include "flow/flow_report.h"

namespace zemc {

ProjectCompiler::~ProjectCompiler() {
  Close();
  project = nullptr;
}

uint32_t ProjectCompiler::Read(const char* sourcePath, uint32_t virtualFlag) {
  virtualMode = virtualFlag != 0 ? 1 : 0;
  if (LoadSourceFile(sourcePath) != 0) {
    Report<Msg::kLoadProjectFailed>();
    ReleaseSource(&source);
    return 0;
  }
  const bool built = BuildProjectObject() != 0;
  // Only the readers look elements up.
  elements.Clear();
  if (!built) {
    Report<Msg::kBuildProjectFailed>();
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

uint32_t ProjectCompiler::Compile(const char* sourcePath,
                                  const char* destinationPath,
                                  uint32_t virtualFlag) {
  if (Read(sourcePath, virtualFlag) == 0) return 0;
  if (!CheckFlows()) {
    ReleaseSource(&source);
    return 0;
  }
  ReleaseSourceBeforeWriting();
  // The model stands whole here, so any refusal is the writers'; a script
  // written without that memory is not the script of the document.
  if (WriteScript(destinationPath) == 0 || MemoryRefused()) {
    Report<Msg::kBuildScriptFailed>();
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

bool ProjectCompiler::CheckFlows() {
  if (warningPolicy.enabled() &&
      !ReportFindings(*this, CheckProject(*project, virtualMode != 0))) {
    return false;
  }
  ImportClash clash;
  if (!FindImportClash(*project, &clash)) return true;
  ReportImportClash(*this, clash);
  Report<Msg::kBuildScriptFailed>();
  return false;
}

}  // namespace zemc
