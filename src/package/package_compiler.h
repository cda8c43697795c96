// The compiler of mode 3: one Package document to one script.
#ifndef ZEMC_PACKAGE_PACKAGE_COMPILER_H_
#define ZEMC_PACKAGE_PACKAGE_COMPILER_H_

#include <cstdint>

#include "model/package.h"
#include "compiler/compiler_base.h"

namespace zemc {

class PackageCompiler : public CompilerBase {
 public:
  explicit PackageCompiler(FILE* messages = stdout, FaultPlan faults = {});
  ~PackageCompiler() override;

  uint32_t Compile(const char* sourcePath, const char* destinationPath);

  // Load and build the model only, for the tools that read a document
  // without writing its script. 1 when `package` stands whole; 0 after a
  // failure, whose lines are already printed and whose source is released.
  uint32_t Read(const char* sourcePath);

  int BuildPackageObject();
  int WritePackageScript(const char* destinationPath);
  // Between reading and writing: the flow checks of -w, and the import
  // names, which are always checked. False after printing the failure.
  bool CheckFlows();

  Package* package = nullptr;
};

}  // namespace zemc

#endif  // ZEMC_PACKAGE_PACKAGE_COMPILER_H_
