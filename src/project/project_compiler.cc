#include "project/project_compiler.h"

namespace zemc {

ProjectCompiler::~ProjectCompiler() {
  Close();
  project = nullptr;
}

uint32_t ProjectCompiler::Read(const char* sourcePath, uint32_t virtualFlag) {
  virtualMode = virtualFlag != 0 ? 1 : 0;
  if (LoadSourceFile(sourcePath) != 0) {
    Print("ERROR: CODE=%u DESP=Load Source XML Project failure!\n", 172u);
    ReleaseSource(&source);
    return 0;
  }
  if (BuildProjectObject() == 0) {
    Print("ERROR: CODE=%u DESP=Build Project Object failure!\n", 178u);
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

uint32_t ProjectCompiler::Compile(const char* sourcePath,
                                  const char* destinationPath,
                                  uint32_t virtualFlag) {
  if (Read(sourcePath, virtualFlag) == 0) return 0;
  // The model stands whole here, so any refusal is the writers'; a script
  // written without that memory is not the script of the document.
  if (WriteScript(destinationPath) == 0 || MemoryRefused()) {
    Print("ERROR: CODE=%u DESP=Build Python Script failure!\n", 184u);
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

}  // namespace zemc
