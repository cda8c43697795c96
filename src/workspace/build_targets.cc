/*
 * Works out the script path of each document and stops at the first conflict. PlanTargets checks
 * lengths and compares each script with its own document while it fills the list, then looks for
 * equal resolved scripts, and last lets SameFiles compare device and inode. The comparisons by
 * name also work for files that do not exist yet; the one by inode finds links but needs the files
 * to be there. In these checks an empty string means no problem.
 */
#include "workspace/build_targets.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <unordered_set>
#include <utility>

#include "driver/command_line.h"
#include "workspace/build_messages.h"

namespace zemc {
namespace {

// zemc cuts longer paths, and would then read or write another file.
constexpr size_t kLongestPath = kPathSize - 1;

// The root keeps its slash: "/" and "a.py" give "/a.py", not "//a.py", which would compare unequal
// to the same path spelled plainly.
std::string Joined(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string TooLong(const std::string& path) {
  if (path.size() <= kLongestPath) return "";
  return Text(build_text::kPathTooLong, {path, std::to_string(kLongestPath)});
}

using Identity = std::pair<dev_t, ino_t>;

// stat follows links, so a symbolic link and its target give the same pair. False, with `identity`
// untouched, when the path cannot be examined.
bool IdentityOf(const std::string& path, Identity* identity) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  *identity = {status.st_dev, status.st_ino};
  return true;
}

// The names compared above miss links: by device and inode, a script
// that already is a document, or another script, of the run.
std::string SameFiles(const std::vector<BuildTarget>& targets) {
  // All documents are gathered before any script is looked at, since a script may turn out to be a
  // document that comes later in the list.
  std::map<Identity, const BuildTarget*> documents;
  for (const BuildTarget& target : targets) {
    Identity identity;
    if (IdentityOf(target.document, &identity)) {
      documents.emplace(identity, &target);
    }
  }
  std::map<Identity, const BuildTarget*> scripts;
  for (const BuildTarget& target : targets) {
    Identity identity;
    // A script that is not there yet has no inode to compare; the checks by name have already
    // covered it.
    if (!IdentityOf(target.script, &identity)) continue;
    const auto document = documents.find(identity);
    if (document != documents.end()) {
      // The address tells a target's own document from another's: if b.py is a link to a.xml,
      // b.xml's script is refused as the document a.xml.
      if (document->second == &target) {
        return Text(build_text::kOverwrites, {target.document});
      }
      return Text(build_text::kScriptIsDocument,
                  {target.document, target.script, document->second->document});
    }
    if (!scripts.emplace(identity, &target).second) {
      return Text(build_text::kClash, {target.resolvedScript});
    }
  }
  return "";
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // Without this case "/a" would give an empty directory instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPartOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ScriptPathFor(const std::string& document,
                          const std::string& outdir) {
  const std::string base = LastPartOf(document);
  // Only the last extension goes: "a.b.xml" gives "a.b". Without a dot, rfind gives npos and the
  // whole name stays. ".xml" would leave nothing, so it is kept whole and becomes ".xml.py".
  std::string name = base.substr(0, base.rfind('.'));
  if (name.empty()) name = base;
  if (!outdir.empty()) return outdir + "/" + name + ".py";
  const size_t slash = document.rfind('/');
  if (slash == std::string::npos) return name + ".py";
  return document.substr(0, slash) + "/" + name + ".py";
}

// Only the directory goes through realpath, because the file itself may not exist yet. A link in
// the last part therefore stays unresolved and is left to SameFiles.
std::string PathResolver::Resolve(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  auto found = directories_.find(directory);
  if (found == directories_.end()) {
    char buffer[PATH_MAX];
    const char* real = realpath(directory.c_str(), buffer);
    // A failure is stored as "", so that a missing directory is not looked up again for each path
    // in it.
    found = directories_.emplace(directory, real != nullptr ? real : "").first;
  }
  if (found->second.empty()) return path;
  return Joined(found->second, LastPartOf(path));
}

std::string PlanTargets(const std::vector<std::string>& documents,
                        const std::string& outdir,
                        std::vector<BuildTarget>* targets) {
  targets->clear();
  targets->reserve(documents.size());
  PathResolver resolver;
  for (const std::string& document : documents) {
    BuildTarget target;
    target.document = document;
    target.script = ScriptPathFor(document, outdir);
    std::string problem = TooLong(document);
    if (problem.empty()) problem = TooLong(target.script);
    if (!problem.empty()) return problem;
    target.resolvedScript = resolver.Resolve(target.script);
    target.resolvedDocument = resolver.Resolve(document);
    // Happens for a document that already ends in .py: "d/a.py" without an outdir gives "d/a.py"
    // again.
    if (target.resolvedScript == target.resolvedDocument) {
      return Text(build_text::kOverwrites, {document});
    }
    target.scriptDirectory = DirectoryOf(target.resolvedScript);
    target.scriptName = LastPartOf(target.resolvedScript);
    targets->push_back(std::move(target));
  }
  std::unordered_set<std::string> scripts;
  for (const BuildTarget& target : *targets) {
    // Catches a.xml and a.txt side by side, or x/a.xml and y/a.xml sent to one outdir: both would
    // write a.py.
    if (!scripts.insert(target.resolvedScript).second) {
      return Text(build_text::kClash, {target.resolvedScript});
    }
  }
  return SameFiles(*targets);
}

}  // namespace zemc
