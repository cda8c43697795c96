/*
 * Locates the zemc executable, runs it as a child and gathers what it prints. StartChild fills a
 * Child with a pid and the read end of a pipe; the caller then either drains it and waits through
 * FinishChild, or cuts it short through StopChild, and both set the fields back to -1. Each wait
 * drops the exit status, so the printed text is the only result a caller gets.
 */
#include "workspace/zemc_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "diag/messages.h"
#include "driver/command_line.h"
#include "workspace/build_targets.h"
#include "workspace/compile_report.h"

extern char** environ;

namespace zemc {
namespace {

constexpr int kScriptDescriptor = 3;  // as kHandedScript names it

bool IsProgram(const std::string& path) {
  // A directory can pass the X_OK test too, so the file type is checked as well.
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// The first directory of PATH holding the program `name`, joined to it.
std::string OnPath(const std::string& name, const char* pathVariable) {
  if (pathVariable == nullptr) return "";
  const std::string path(pathVariable);
  size_t start = 0;
  for (;;) {
    // An empty entry means the current directory: "/a::/b" tries /a, then ".", then /b. At the
    // last entry `colon` is npos, and substr cuts the huge count to what is left.
    const size_t colon = path.find(':', start);
    std::string directory = path.substr(start, colon - start);
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + name;
    if (IsProgram(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeChild(const char* program, char* const* argv,
                              int writeEnd, int script, pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // zembuild may have died before the line above.
  if (getppid() != parent) _exit(127);
  // This comes before the script is moved to descriptor 3, which may be the very number `writeEnd`
  // has.
  if (dup2(writeEnd, STDOUT_FILENO) < 0 || dup2(writeEnd, STDERR_FILENO) < 0) {
    _exit(127);
  }
  if (script >= 0) {
    if (script == kScriptDescriptor) {
      // dup2 onto the same number does nothing and would leave a close-on-exec flag set; a real
      // dup2 copy starts without it.
      fcntl(script, F_SETFD, 0);
    } else if (dup2(script, kScriptDescriptor) < 0) {
      _exit(127);
    }
  }
  // Ignored signals and the blocked mask both survive execve, so each is reset here.
  const int taken[] = {SIGINT, SIGTERM, SIGPIPE};
  for (int signal : taken) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(program, argv, environ);
  _exit(127);
}

// True once the child is gone, or waitpid fails otherwise than by EINTR; false only when WNOHANG
// finds it still running.
bool Reap(pid_t pid, int options) {
  for (;;) {
    const pid_t got = waitpid(pid, nullptr, options);
    if (got < 0 && errno == EINTR) continue;
    return got != 0;
  }
}

}  // namespace

std::string FindZemc(const char* zembuildPath, const char* pathVariable) {
  std::string self = zembuildPath != nullptr ? zembuildPath : "";
  if (self.find('/') == std::string::npos) self = OnPath(self, pathVariable);
  if (!self.empty()) {
    const std::string beside = DirectoryOf(self) + "/zemc";
    if (IsProgram(beside)) return beside;
  }
  return OnPath("zemc", pathVariable);
}

bool StartChild(const std::string& program,
                const std::vector<std::string>& arguments, Child* child,
                int script) {
  int ends[2];
  // Close-on-exec keeps this pipe out of other children started meanwhile: a write end held there
  // would delay the end of output.
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  // Built before the fork, since allocating is not async-signal-safe. The pointers borrow from
  // `program` and `arguments`.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& word : arguments) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0)
    BecomeChild(program.c_str(), argv.data(), ends[1], script, parent);
  // With this copy left open, reading would never reach the end.
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    child->pid = -1;
    return false;
  }
  // Also here, so that a stop sent at once reaches the whole group.
  setpgid(pid, pid);
  child->pid = pid;
  child->output = ends[0];
  return true;
}

bool ReadSome(int fd, std::string* log) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    log->append(buffer, static_cast<size_t>(got));
    return true;
  }
}

void FinishChild(Child* child, std::string* log) {
  if (child->output >= 0) {
    // Reading comes before waiting: a child blocked on a full pipe would never exit.
    while (ReadSome(child->output, log)) {
    }
    close(child->output);
    child->output = -1;
  }
  if (child->pid > 0) {
    while (waitpid(child->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    child->pid = -1;
  }
}

void StopChild(Child* child) {
  if (child->pid > 0) {
    kill(-child->pid, SIGTERM);
    bool ended = false;
    // 100 ticks of 10 ms make the one second of grace.
    for (int tick = 0; tick < 100 && !ended; ++tick) {
      ended = Reap(child->pid, WNOHANG);
      if (!ended) usleep(10 * 1000);
    }
    if (!ended) {
      kill(-child->pid, SIGKILL);
      Reap(child->pid, 0);
    }
    child->pid = -1;
  }
  if (child->output >= 0) close(child->output);
  child->output = -1;
}

std::string RefusedWarnings(const std::string& zemc,
                            const std::vector<std::string>& words) {
  // A source that cannot exist, in a directory of zembuild's own, so that
  // nothing is read or written whatever zemc does once the words pass.
  const char* temporary = getenv("TMPDIR");
  std::string pattern =
      temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  pattern += "/zembuild.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  if (mkdtemp(made.data()) == nullptr) return "";
  // The inner directory "none" is never made, so neither path below can be opened or created, and
  // rmdir finds the directory empty.
  const std::string none = std::string(made.data()) + "/none/none";
  std::vector<std::string> arguments;
  arguments.push_back("-m" + std::to_string(kProjectMode));
  arguments.insert(arguments.end(), words.begin(), words.end());
  arguments.push_back("-s" + none + ".xml");
  arguments.push_back("-d" + none + ".py");
  Child child;
  std::string log;
  if (StartChild(zemc, arguments, &child)) FinishChild(&child, &log);
  rmdir(made.data());
  return CodedReason(
      log, diag::CodeOf(Msg::kWarningWordRefused, CompilerKind::kProject));
}

}  // namespace zemc
