// One compile, the same for both kinds of document: read the model, check
// it, write the script, stopping at the first stage that fails. Every
// stage prints its own lines; the verdict line is the caller's.
#ifndef ZEMC_PIPELINE_COMPILE_H_
#define ZEMC_PIPELINE_COMPILE_H_

#include <cstdio>

#include "base/script_lines.h"
#include "diag/diagnostics.h"
#include "pipeline/document_session.h"

namespace zemc {

struct CompileSettings {
  const char* sourcePath = "";
  const char* destinationPath = "";
  DocumentSettings document;
  WarningPolicy warnings;
  // Where each function of the script is written, for a caller that asks.
  ScriptLines* lines = nullptr;
};

struct ProjectDocument;
struct PackageDocument;

// True when the script was written whole. Lines go to `messages`.
bool CompileProject(const CompileSettings& settings, FILE* messages,
                    FaultPlan faults = {});
bool CompilePackage(const CompileSettings& settings, FILE* messages,
                    FaultPlan faults = {});

// The same in a session the caller keeps, whose model and pool outlive
// the compile; the session's diagnostics print the lines.
bool Compile(DocumentSession<ProjectDocument>& session,
             const CompileSettings& settings, FaultPlan faults = {});
bool Compile(DocumentSession<PackageDocument>& session,
             const CompileSettings& settings, FaultPlan faults = {});

}  // namespace zemc

#endif  // ZEMC_PIPELINE_COMPILE_H_
