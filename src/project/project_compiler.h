// The compiler of mode 2: one Project document to one script.
#ifndef ZEMC_PROJECT_PROJECT_COMPILER_H_
#define ZEMC_PROJECT_PROJECT_COMPILER_H_

#include <cstdint>

#include "compiler/compiler_base.h"
#include "model/project.h"

namespace zemc {

class ProjectCompiler : public CompilerBase {
 public:
  explicit ProjectCompiler(FILE* messages = stdout, FaultPlan faults = {})
      : CompilerBase(messages, faults, CompilerKind::kProject) {}
  ~ProjectCompiler() override;

  // Load, build the model, write the script. 1 when the script was
  // written; 0 after a failure, whose lines are already printed.
  uint32_t Compile(const char* sourcePath, const char* destinationPath,
                   uint32_t virtualFlag);

  // Load and build the model only, for the tools that read a document
  // without writing its script. 1 when `project` stands whole; 0 after a
  // failure, whose lines are already printed and whose source is released.
  uint32_t Read(const char* sourcePath, uint32_t virtualFlag);

  int BuildProjectObject();                        // the document readers
  int WriteScript(const char* destinationPath);    // the script writer
  // Between reading and writing: the flow checks of -w, and the import
  // names, which are always checked. False after printing the failure.
  bool CheckFlows();

  Project* project = nullptr;
  uint32_t virtualMode = 0;
};

}  // namespace zemc

#endif  // ZEMC_PROJECT_PROJECT_COMPILER_H_
