// The two kinds of document, each as the pipeline sees it: its model, its
// compiler's codes and failure lines, and its reader, checks and writer.
// Everything else about a compile is the same for both.
#ifndef ZEMC_PIPELINE_DOCUMENT_KINDS_H_
#define ZEMC_PIPELINE_DOCUMENT_KINDS_H_

#include <vector>

#include "diag/messages.h"
#include "checks/flow_checks.h"
#include "checks/import_names.h"
#include "checks/user_code_checks.h"
#include "model/package.h"
#include "model/project.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "project/project_reader.h"
#include "project/project_script_writer.h"

namespace zemc {

struct ProjectDocument {
  using Model = Project;
  static constexpr CompilerKind kCompiler = CompilerKind::kProject;
  static constexpr Msg kLoadFailed = Msg::kLoadProjectFailed;
  static constexpr Msg kReadFailed = Msg::kBuildProjectFailed;

  static bool Read(ReaderContext& ctx, Model** model) {
    return ReadProject(ctx, model);
  }
  static std::vector<Finding> Check(const Model& model, bool virtualMode) {
    return CheckProject(model, virtualMode);
  }
  static std::vector<Finding> CheckUserCode(const Model& model) {
    return CheckProjectUserCode(model);
  }
  static int Write(WriterContext& ctx, const Model& model, bool virtualMode) {
    return WriteProjectScript(ctx, model, virtualMode);
  }
};

// A package has no virtual mode: its nodes are never debug stubs.
struct PackageDocument {
  using Model = Package;
  static constexpr CompilerKind kCompiler = CompilerKind::kPackage;
  static constexpr Msg kLoadFailed = Msg::kLoadPackageFailed;
  static constexpr Msg kReadFailed = Msg::kBuildPackageFailed;

  static bool Read(ReaderContext& ctx, Model** model) {
    return ReadPackage(ctx, model);
  }
  static std::vector<Finding> Check(const Model& model, bool) {
    return CheckPackage(model);
  }
  static std::vector<Finding> CheckUserCode(const Model& model) {
    return CheckPackageUserCode(model);
  }
  static int Write(WriterContext& ctx, const Model& model, bool) {
    return WritePackageScript(ctx, model);
  }
};

}  // namespace zemc

#endif  // ZEMC_PIPELINE_DOCUMENT_KINDS_H_
