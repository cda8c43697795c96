// The pipeline of mode 3: load the document, build the model, write the
// script, stopping at the first stage that fails.
#include "package/package_compiler.h"

#include "base/source_buffer.h"

namespace zemc {

PackageCompiler::~PackageCompiler() {
  Close();
  package = nullptr;
}

uint32_t PackageCompiler::Read(const char* sourcePath) {
  if (LoadSourceFile(sourcePath) != 0) {
    Print("ERROR: CODE=%u DESP=Load Source XML Package failure!\n", 45u);
    ReleaseSource(&source);
    return 0;
  }
  if (!BuildPackageObject()) {
    Print("ERROR: CODE=%u DESP=Build Package Object failure!\n", 51u);
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

uint32_t PackageCompiler::Compile(const char* sourcePath,
                                  const char* destinationPath) {
  if (Read(sourcePath) == 0) return 0;
  // The model stands whole here, so any refusal is the writers'; a script
  // written without that memory is not the script of the document.
  if (!WritePackageScript(destinationPath) || MemoryRefused()) {
    Print("ERROR: CODE=%u DESP=Build Python Script failure!\n", 57u);
    ReleaseSource(&source);
    return 0;
  }
  return 1;
}

}  // namespace zemc
