/*
 * Compiles Python sources in a child interpreter and tells for each one whether it compiles. Check
 * sends the sources it has no answer for to Run, which writes them to the child's stdin as hex
 * lines and reads one answer line per source, so the two are matched by order alone. Answers are
 * kept by source text. An empty interpreter_, from a search that found nothing or a run that
 * failed, turns checking off: every source then comes back without a fault.
 */
#include "lsp/python_check.h"

#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace zemc {
namespace {

// Reads one source per line, hex after an "x", and answers "ok" or
// "<line>\t<message>" per source; it compiles, never runs, what it reads.
constexpr const char* kScript =
    "import sys, binascii\n"
    "for h in sys.stdin.read().split():\n"
    "    src = binascii.unhexlify(h[1:].encode('ascii'))\n"
    "    try:\n"
    "        if sys.version_info[0] >= 3: src = src.decode('gbk')\n"
    "        compile(src, 'inline', 'exec')\n"
    "        sys.stdout.write('ok\\n')\n"
    "    except SyntaxError as e:\n"
    "        sys.stdout.write('%d\\t%s\\n' % (e.lineno or 1, str(e.msg).replace('\\n', ' ')))\n"
    "    except Exception as e:\n"
    "        sys.stdout.write('1\\t%s\\n' % str(e).replace('\\n', ' '))\n";

// One budget shared by all the sources of a run, not one for each.
constexpr int kWaitMilliseconds = 10000;

bool Executable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

// A pyenv shim is a shell script that starts the interpreter, or fails,
// in a tenth of a second: the interpreters themselves are looked for.
std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.find("/shims") != std::string::npos) continue;
    const std::string candidate = folder + "/" + name;
    if (Executable(candidate)) return candidate;
  }
  return "";
}

// When several versions match, the first in glob's sorted order is taken; no match gives an empty
// path.
std::string InPyenv(const char* pattern, const char* name) {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return "";
  glob_t found = {};
  std::string result;
  const std::string wanted = std::string(home) + "/.pyenv/versions/" + pattern + "/bin/" + name;
  if (glob(wanted.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    result = found.gl_pathv[0];
  }
  // The path was copied into result, so it outlives the list freed here.
  globfree(&found);
  return Executable(result) ? result : "";
}

// A monotonic clock, so that setting the system time does not move a deadline.
int64_t NowMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

PythonChecker::PythonChecker(bool python3) {
  if (python3) {
    interpreter_ = OnPath("python3");
    if (interpreter_.empty()) interpreter_ = InPyenv("3*", "python3");
  } else {
    interpreter_ = OnPath("python2.7");
    if (interpreter_.empty()) interpreter_ = InPyenv("2.7*", "python2.7");
  }
}

// False when a pipe or the fork fails, or when the child answers fewer lines than there are
// sources; faults may then hold only the first answers.
bool PythonChecker::Run(const std::vector<const std::string*>& sources,
                        std::vector<PythonFault>* faults) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string input;
  for (const std::string* source : sources) {
    // The x keeps an empty source as a word of its own: split() would drop a blank line and shift
    // every later answer. "a\n" is sent as x610a.
    input += 'x';
    for (unsigned char c : *source) {
      input += kHex[c >> 4];
      input += kHex[c & 15];
    }
    input += '\n';
  }
  int in[2];
  int out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return false;
  }
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // The child must not keep in[1], or its own stdin would never reach its end.
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    const char* argv[] = {interpreter_.c_str(), "-c", kScript, nullptr};
    execv(interpreter_.c_str(), const_cast<char* const*>(argv));
    // Ends the child without the parent's exit handlers; the parent reads no lines and the run
    // fails.
    _exit(127);
  }
  close(in[0]);
  // With this copy open, read would not return 0 once the child ends.
  close(out[1]);
  // Writing and reading in turns, so that neither pipe fills while the
  // other waits; everything within one deadline.
  const int64_t deadline = NowMs() + kWaitMilliseconds;
  std::string output;
  size_t written = 0;
  int writeFd = in[1];
  bool open = true;
  while (open) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
    const int ready = poll(fds, writeFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (writeFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(writeFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) {
        // The script reads stdin to its end before it compiles, so closing is what starts it.
        close(writeFd);
        writeFd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        open = false;
      }
    }
  }
  if (writeFd >= 0) close(writeFd);
  close(out[0]);
  // Killed first, so that waitpid does not wait on an interpreter that hangs.
  kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::istringstream lines(output);
  std::string line;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!std::getline(lines, line)) return false;
    PythonFault fault;
    if (line != "ok") {
      const size_t tab = line.find('\t');
      fault.found = true;
      fault.line = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
      fault.text = tab != std::string::npos ? line.substr(tab + 1) : line;
    }
    faults->push_back(fault);
  }
  return true;
}

std::vector<PythonFault> PythonChecker::Check(
    const std::vector<std::string>& sources) {
  std::vector<PythonFault> faults(sources.size());
  if (interpreter_.empty()) return faults;
  // Every source a session has typed stays known, up to a bound.
  if (checked_.size() > 20000) checked_.clear();
  // Points into sources, which stays unchanged during the call.
  std::vector<const std::string*> fresh;
  for (const std::string& source : sources) {
    if (checked_.count(source) == 0) fresh.push_back(&source);
  }
  std::vector<PythonFault> answers;
  if (!fresh.empty()) {
    if (!Run(fresh, &answers)) {
      // An interpreter that does not answer is not asked again.
      interpreter_.clear();
      return faults;
    }
    for (size_t i = 0; i < fresh.size(); ++i) checked_[*fresh[i]] = answers[i];
  }
  // Looked up again by text, so known sources and duplicates get their answers in the caller's
  // order.
  for (size_t i = 0; i < sources.size(); ++i) {
    const auto found = checked_.find(sources[i]);
    if (found != checked_.end()) faults[i] = found->second;
  }
  return faults;
}

}  // namespace zemc
