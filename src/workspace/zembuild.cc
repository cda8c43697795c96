#include "workspace/zembuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "base/replacing_file.h"

#include "driver/command_line.h"
#include "read/root_element.h"
#include "workspace/build_messages.h"
#include "workspace/build_options.h"
#include "workspace/build_state.h"
#include "workspace/build_targets.h"
#include "workspace/compile_report.h"
#include "workspace/job_pool.h"
#include "workspace/zemc_process.h"

namespace zemc {
namespace {

int BadCommandLine(const std::string& problem) {
  std::fputs(Text(build_text::kProblem, {problem}).c_str(), stderr);
  std::fputs(build_text::kUsage, stderr);
  return kBadCommandLine;
}

int Failure(const std::string& problem) {
  std::fputs(Text(build_text::kProblem, {problem}).c_str(), stderr);
  return kBuildFailed;
}

// mkdir -p.
bool MakeDirectories(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  const std::string parent = DirectoryOf(path);
  // "/" and "." are their own parents, which ends the recursion.
  if (parent != path && !MakeDirectories(parent)) return false;
  // EEXIST covers a directory made since the stat, and "out/", whose parent "out" was made just
  // before.
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool StateFileExists(const std::string& directory) {
  struct stat status;
  return lstat(StatePathIn(directory).c_str(), &status) == 0;
}

// Why a document cannot be read now ("No such file or directory"); "" when
// it can. Asked only once the root element could not be found, so that a
// document that vanished mid-build is not reported as having none.
std::string UnreadableBecause(const std::string& document) {
  struct stat status;
  if (stat(document.c_str(), &status) != 0) return std::strerror(errno);
  const std::string kind = SpecialKindOf(document, true);
  if (!kind.empty()) return "not a regular file (" + kind + ")";
  if (access(document.c_str(), R_OK) != 0) return std::strerror(errno);
  return "";
}

enum class Plan { kMissing, kUpToDate, kCompile };

struct Work {
  Plan plan = Plan::kCompile;
  bool recorded = false;  // the state file holds a record of its script
  FileStamp document;
  std::string report;
  bool reported = false;
  bool failed = false;
  int mode = 0;  // the -m it was compiled with
  // What zemc writes while it compiles; the script only after ZEMC:OK!.
  std::unique_ptr<ReplacingFile> script;
};

class Build {
 public:
  Build(const BuildOptions& options, std::vector<BuildTarget> targets,
        const std::string& zemc)
      : options_(options),
        targets_(std::move(targets)),
        zemc_(zemc),
        zemcIdentity_(
            ZemcIdentity(PathResolver().Resolve(zemc), StampOf(zemc))),
        work_(targets_.size()) {}

  int Run();

 private:
  bool PlanAll();
  bool AnyToCompile() const;
  bool DropRecords();
  void StartOrSettle(size_t index);
  void Settle(size_t index, std::string report, bool failed);
  void Complete(size_t index, const std::string& log);
  void PrintSettled();
  int Interrupted(int signal);
  ScriptRecord RecordOf(size_t index, int mode) const;

  const BuildOptions& options_;
  const std::vector<BuildTarget> targets_;
  const std::string zemc_;
  const std::string zemcIdentity_;
  std::vector<Work> work_;
  std::map<std::string, ScriptRecords> states_;
  std::set<std::string> afresh_;  // directories whose state file restarts
  JobPool pool_;
  size_t printed_ = 0;
  bool anyFailed_ = false;
};

// Serves both the comparison in PlanAll and the line written after a compile, so the two fill the
// same fields. The size and time are those PlanAll took before the compile: a document whose size
// or time changes while zemc runs no longer matches its record next time.
ScriptRecord Build::RecordOf(size_t index, int mode) const {
  ScriptRecord record;
  record.document = targets_[index].resolvedDocument;
  record.documentSize = work_[index].document.size;
  record.documentModifiedNs = work_[index].document.modifiedNs;
  record.mode = mode;
  record.zemc = zemcIdentity_;
  record.words = options_.zemcWords;
  return record;
}

// Only stats and the state files: an up-to-date document is not read.
// False when a state file cannot be used at all.
bool Build::PlanAll() {
  for (size_t i = 0; i < targets_.size(); ++i) {
    const BuildTarget& target = targets_[i];
    Work& work = work_[i];
    work.document = StampOf(target.document);
    if (!work.document.regular) {
      work.plan = Plan::kMissing;
      continue;
    }
    if (options_.rebuild) continue;
    auto state = states_.find(target.scriptDirectory);
    if (state == states_.end()) {
      StateReading reading = ReadState(target.scriptDirectory);
      const std::string path = StatePathIn(target.scriptDirectory);
      if (!reading.refused.empty()) {
        Failure(Text(build_text::kCannotUse, {path, reading.refused}));
        return false;
      }
      if (reading.oversize != 0) {
        std::fputs(Text(build_text::kProblem,
                        {Text(build_text::kStateAfresh,
                              {path, std::to_string(reading.oversize)})})
                       .c_str(),
                   stderr);
        afresh_.insert(target.scriptDirectory);
      }
      state = states_
                  .emplace(target.scriptDirectory, std::move(reading.records))
                  .first;
    }
    const auto record = state->second.find(target.scriptName);
    if (record == state->second.end()) continue;
    work.recorded = true;
    if (record->second == RecordOf(i, record->second.mode) &&
        StampOf(target.script).regular) {
      work.plan = Plan::kUpToDate;
    }
  }
  return true;
}

bool Build::AnyToCompile() const {
  for (const Work& work : work_) {
    if (work.plan != Plan::kUpToDate) return true;
  }
  return false;
}

// Before any compile starts, the records of the scripts it will rewrite
// go: a compile cut short must not leave a script that passes for built.
bool Build::DropRecords() {
  std::map<std::string, std::string> drops;
  for (size_t i = 0; i < targets_.size(); ++i) {
    const Work& work = work_[i];
    if (work.plan != Plan::kCompile) continue;
    if (!work.recorded && !options_.rebuild) continue;
    drops[targets_[i].scriptDirectory] += DropLine(targets_[i].scriptName);
  }
  for (const std::string& directory : afresh_) drops[directory];
  for (const auto& [directory, lines] : drops) {
    const bool fresh = afresh_.count(directory) != 0;
    if (options_.rebuild && !fresh && !StateFileExists(directory)) continue;
    std::string reason;
    if (!AppendToState(directory, lines, fresh, &reason)) {
      Failure(Text(build_text::kCannotWrite, {StatePathIn(directory), reason}));
      return false;
    }
  }
  return true;
}

void Build::Settle(size_t index, std::string report, bool failed) {
  work_[index].report = std::move(report);
  work_[index].reported = true;
  work_[index].failed = failed;
  if (failed) anyFailed_ = true;
}

void Build::StartOrSettle(size_t index) {
  const BuildTarget& target = targets_[index];
  switch (work_[index].plan) {
    case Plan::kMissing: {
      // A FIFO, a device or a directory is there, but is no document.
      const std::string kind = SpecialKindOf(target.document, true);
      Settle(index,
             kind.empty() ? MissingLine(target)
                          : Text(build_text::kCannotRead,
                                 {target.document,
                                  "not a regular file (" + kind + ")"}),
             true);
      return;
    }
    case Plan::kUpToDate:
      Settle(index, UpToDateLine(target), false);
      return;
    case Plan::kCompile:
      break;
  }
  const std::string root = RootElementOf(target.document.c_str());
  const std::string unreadable =
      root.empty() ? UnreadableBecause(target.document) : "";
  if (!unreadable.empty()) {
    // Its record is gone already; the script of a document that is not
    // there any more goes with it.
    unlink(target.script.c_str());
    Settle(index, Text(build_text::kCannotRead, {target.document, unreadable}),
           true);
    return;
  }
  const int mode = root == "Project"   ? kProjectMode
                   : root == "Package" ? kPackageMode
                                       : 0;
  if (mode == 0) {
    Settle(index, WrongRootLine(target, root), true);
    return;
  }
  auto script = std::make_unique<ReplacingFile>();
  std::string error;
  // zemc makes a new script readable by its owner only: so does this.
  if (!script->Open(target.script, 0600, &error)) {
    Settle(index,
           Text(build_text::kScriptNotWritten,
                {target.document, target.script, error}),
           true);
    return;
  }
  // The paths go attached to their letters: as the next word, one that
  // begins with a dash would be taken for an option.
  std::vector<std::string> arguments;
  arguments.reserve(options_.zemcWords.size() + 3);
  arguments.push_back("-m" + std::to_string(mode));
  arguments.insert(arguments.end(), options_.zemcWords.begin(),
                   options_.zemcWords.end());
  arguments.push_back("-s" + target.document);
  arguments.push_back(std::string("-d") + kHandedScript);
  work_[index].mode = mode;
  const int fd = script->fd();
  work_[index].script = std::move(script);
  if (!pool_.Start(index, zemc_, arguments, fd)) Complete(index, "");
}

// zemc's own line naming its destination names the script, not the file
// it was handed.
std::string WithScriptPath(std::string log, const std::string& script) {
  const std::string handed = std::string("ZEMC:DES = ") + kHandedScript + "\n";
  const size_t at = log.find(handed);
  if (at != std::string::npos && (at == 0 || log[at - 1] == '\n')) {
    log.replace(at, handed.size(), "ZEMC:DES = " + script + "\n");
  }
  return log;
}

void Build::Complete(size_t index, const std::string& log) {
  const BuildTarget& target = targets_[index];
  CompileReport report =
      ReportCompile(target, WithScriptPath(log, target.script));
  std::unique_ptr<ReplacingFile> script = std::move(work_[index].script);
  std::string error;
  if (report.compiled && !script->Commit(&error)) {
    report.compiled = false;
    report.text = Text(build_text::kScriptNotWritten,
                       {target.document, target.script, error});
  }
  if (report.compiled) {
    // Unrecorded, the script is only compiled again next time.
    std::string reason;
    AppendToState(
        target.scriptDirectory,
        RecordLine(target.scriptName, RecordOf(index, work_[index].mode)),
        false, &reason);
  } else {
    // A document that fails loses its script: what was built from an
    // older text must not pass for the script of this one.
    script->Discard();
    unlink(target.script.c_str());
  }
  Settle(index, std::move(report.text), !report.compiled);
}

// Reports go out in the order of the command line, each as soon as those
// before it are out.
void Build::PrintSettled() {
  bool printed = false;
  // With 0 and 2 settled and 1 still running, only 0 goes out; 2 follows once 1 has settled.
  for (; printed_ < work_.size() && work_[printed_].reported; ++printed_) {
    const std::string& report = work_[printed_].report;
    std::fwrite(report.data(), 1, report.size(), stdout);
    printed = true;
  }
  if (printed) std::fflush(stdout);
}

// The compiles still running are stopped; what they wrote is dropped,
// and their scripts are left as they were (unrecorded, so compiled again
// by the next run).
int Build::Interrupted(int signal) {
  for (size_t index : pool_.StopAll()) work_[index].script.reset();
  return kSignalStatusBase + signal;
}

int Build::Run() {
  if (!PlanAll()) return kBuildFailed;
  if (options_.warningsGiven && AnyToCompile()) {
    const std::string refused = RefusedWarnings(zemc_, options_.zemcWords);
    if (!refused.empty()) return BadCommandLine(refused);
  }
  if (!options_.outdir.empty() && !MakeDirectories(options_.outdir)) {
    return Failure(Text(build_text::kCannotCreate, {options_.outdir}));
  }
  if (!DropRecords()) return kBuildFailed;
  const size_t jobs = options_.jobs;
  size_t next = 0;
  std::vector<std::pair<size_t, std::string>> finished;
  while (printed_ < work_.size()) {
    while (next < work_.size() && pool_.running() < jobs) {
      StartOrSettle(next++);
    }
    PrintSettled();
    if (pool_.running() == 0) continue;
    const int signal = pool_.Wait(&finished);
    if (signal != 0) return Interrupted(signal);
    for (const auto& [index, log] : finished) Complete(index, log);
    finished.clear();
  }
  const int signal = pool_.Pending();
  if (signal != 0) return kSignalStatusBase + signal;
  return anyFailed_ ? kBuildFailed : kBuildSucceeded;
}

unsigned Processors() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace

int RunZembuild(int argc, const char* const* argv) {
  BuildOptions options;
  std::string problem = ParseBuildOptions(argc, argv, &options);
  if (!problem.empty()) return BadCommandLine(problem);
  std::vector<BuildTarget> targets;
  problem = PlanTargets(options.documents, options.outdir, &targets);
  if (!problem.empty()) return BadCommandLine(problem);
  const std::string zemc =
      FindZemc(argc > 0 ? argv[0] : nullptr, std::getenv("PATH"));
  if (zemc.empty()) return Failure(build_text::kNoZemc);
  // With 0 jobs Run would start nothing and loop without end, so 0 is replaced before Build sees
  // it.
  if (options.jobs == 0) options.jobs = Processors();
  Build build(options, std::move(targets), zemc);
  return build.Run();
}

}  // namespace zemc
