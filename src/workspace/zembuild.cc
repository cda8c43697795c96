/*
 * Builds a list of documents: plans which need a compile, runs zemc on those side by side and
 * prints one report for each in the order given. RunZembuild parses, plans the targets and finds
 * zemc, then hands over to Build::Run. There PlanAll compares stamps with the recorded state,
 * DropRecords withdraws the records of what will be rewritten, and a loop starts jobs, prints and
 * waits until every report is out. An index into targets_ is also the index into work_ and the job
 * id in the pool, which ties a finished log to its document.
 */
#include "workspace/zembuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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
  return stat(StatePathIn(directory).c_str(), &status) == 0;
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
};

// Holds a reference to the options, which must outlive it, and serves one Run: printed_ and work_
// are not reset.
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
  void PlanAll();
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
  // Sized from targets_ in the constructor, so it has to be declared after it.
  std::vector<Work> work_;
  std::map<std::string, ScriptRecords> states_;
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
void Build::PlanAll() {
  for (size_t i = 0; i < targets_.size(); ++i) {
    const BuildTarget& target = targets_[i];
    Work& work = work_[i];
    work.document = StampOf(target.document);
    if (!work.document.regular) {
      work.plan = Plan::kMissing;
      continue;
    }
    // The plan stays kCompile and no state is read, so `recorded` stays false as well.
    if (options_.rebuild) continue;
    auto state = states_.find(target.scriptDirectory);
    if (state == states_.end()) {
      state = states_
                  .emplace(target.scriptDirectory,
                           ReadState(target.scriptDirectory))
                  .first;
    }
    const auto record = state->second.find(target.scriptName);
    if (record == state->second.end()) continue;
    work.recorded = true;
    // The mode comes from the record itself, since finding it anew would mean reading the
    // document; it thus never makes a difference here.
    if (record->second == RecordOf(i, record->second.mode) &&
        StampOf(target.script).regular) {
      work.plan = Plan::kUpToDate;
    }
  }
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
    // A rebuild has not read the states and so drops every script it compiles, recorded or not.
    if (!work.recorded && !options_.rebuild) continue;
    drops[targets_[i].scriptDirectory] += DropLine(targets_[i].scriptName);
  }
  for (const auto& [directory, lines] : drops) {
    if (options_.rebuild && !StateFileExists(directory)) continue;
    if (!AppendToState(directory, lines)) {
      Failure(Text(build_text::kCannotWrite, {StatePathIn(directory)}));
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
    case Plan::kMissing:
      Settle(index, MissingLine(target), true);
      return;
    case Plan::kUpToDate:
      Settle(index, UpToDateLine(target), false);
      return;
    case Plan::kCompile:
      break;
  }
  const std::string root = RootElementOf(target.document.c_str());
  // 0 marks a root that is neither, and no process is started for it.
  const int mode = root == "Project"   ? kProjectMode
                   : root == "Package" ? kPackageMode
                                       : 0;
  if (mode == 0) {
    Settle(index, WrongRootLine(target, root), true);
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
  arguments.push_back("-d" + target.script);
  // Kept for the record, which Complete writes only when the process has ended.
  work_[index].mode = mode;
  // An empty log has no verdict, so a zemc that cannot be started is reported as a failed
  // document.
  if (!pool_.Start(index, zemc_, arguments)) Complete(index, "");
}

void Build::Complete(size_t index, const std::string& log) {
  const BuildTarget& target = targets_[index];
  // The verdict is taken from the log alone; the exit status of zemc is not looked at.
  CompileReport report = ReportCompile(target, log);
  if (report.compiled) {
    // Unrecorded, the script is only compiled again next time.
    AppendToState(
        target.scriptDirectory,
        RecordLine(target.scriptName, RecordOf(index, work_[index].mode)));
  } else {
    // zemc keeps a failed script: gone, it cannot pass for a built one.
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

// The compiles still running are stopped and lose their scripts, which
// zemc may have left half written.
int Build::Interrupted(int signal) {
  // Their records are gone since DropRecords, so the next run compiles them again.
  for (size_t index : pool_.StopAll()) unlink(targets_[index].script.c_str());
  // SIGINT is 2, which makes the status 130.
  return kSignalStatusBase + signal;
}

int Build::Run() {
  PlanAll();
  // Trying the words costs a run of zemc, which is spared when every script is up to date.
  if (options_.warningsGiven && AnyToCompile()) {
    const std::string refused = RefusedWarnings(zemc_, options_.zemcWords);
    if (!refused.empty()) return BadCommandLine(refused);
  }
  // After the check of the words, so that a refusal creates no directory, and before DropRecords,
  // so that a failure here leaves the records alone.
  if (!options_.outdir.empty() && !MakeDirectories(options_.outdir)) {
    return Failure(Text(build_text::kCannotCreate, {options_.outdir}));
  }
  if (!DropRecords()) return kBuildFailed;
  const size_t jobs = options_.jobs;
  size_t next = 0;
  std::vector<std::pair<size_t, std::string>> finished;
  while (printed_ < work_.size()) {
    // Missing and up-to-date documents settle at once without taking a slot, so the loop moves on
    // past them.
    while (next < work_.size() && pool_.running() < jobs) {
      StartOrSettle(next++);
    }
    PrintSettled();
    // With at least one job allowed, an empty pool here means that all documents are settled and
    // printed; Wait would then block until a signal.
    if (pool_.running() == 0) continue;
    const int signal = pool_.Wait(&finished);
    if (signal != 0) return Interrupted(signal);
    for (const auto& [index, log] : finished) Complete(index, log);
    finished.clear();
  }
  // A signal can come after the last Wait; nothing is left to stop, but the exit status still
  // tells of it.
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
