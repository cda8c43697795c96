// Which script each document writes, and the refusals that must come
// before anything is compiled: a path zemc would cut, a script that would
// overwrite its document, two documents that would write one script.
#ifndef ZEMC_WORKSPACE_BUILD_TARGETS_H_
#define ZEMC_WORKSPACE_BUILD_TARGETS_H_

#include <string>
#include <unordered_map>
#include <vector>

namespace zemc {

struct BuildTarget {
  std::string document;  // as given
  std::string script;    // as printed: OUTDIR/name.py, or beside the document
  // With the directory resolved, so that two spellings of one file
  // compare equal; as given when the directory does not exist (yet).
  std::string resolvedDocument;
  std::string resolvedScript;
  std::string scriptDirectory;  // of resolvedScript: where its state lives
  std::string scriptName;       // the last part of script
};

// The script of `document`: name.py for dir/name.xml (the name without its
// last extension), in `outdir` when it is not "", else beside it.
std::string ScriptPathFor(const std::string& document,
                          const std::string& outdir);

// Resolves directories once each: a workspace keeps its documents in few.
class PathResolver {
 public:
  // The directory part of `path` resolved, then its last part.
  std::string Resolve(const std::string& path);

 private:
  std::unordered_map<std::string, std::string> directories_;
};

// Fills `targets` in the order of the documents; "" or why the command
// line cannot be used.
std::string PlanTargets(const std::vector<std::string>& documents,
                        const std::string& outdir,
                        std::vector<BuildTarget>* targets);

// The directory part of a path and its last part: "." and "a" for "a".
std::string DirectoryOf(const std::string& path);
std::string LastPartOf(const std::string& path);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_BUILD_TARGETS_H_
