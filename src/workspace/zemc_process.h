// zemc as a child process: where it is, how it is started (no shell, its
// standard output and error into one pipe), and the one question zembuild
// asks it before compiling anything.
#ifndef ZEMC_WORKSPACE_ZEMC_PROCESS_H_
#define ZEMC_WORKSPACE_ZEMC_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace zemc {

// The zemc beside zembuild (found as the shell found zembuild: by its
// path, else on PATH), else the one on PATH; "" when there is none. The
// one beside wins, so that an installed zembuild drives its own zemc.
std::string FindZemc(const char* zembuildPath, const char* pathVariable);

struct Child {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output and error
};

// The path zemc is given for its script: the file zembuild hands it open
// (see StartChild), which takes the script's name only once zemc said
// ZEMC:OK!. A compile cut short, or one that outlived zembuild, can never
// leave a script that a record vouches for.
constexpr char kHandedScript[] = "/dev/fd/3";

// Starts `program` with `arguments` after argv[0]; false when it could not
// be started. The child gets the default disposition of the signals
// zembuild takes for itself, a process group of its own (so that stopping
// it stops all it started) and dies with zembuild, however zembuild ends.
// `script`, when not -1, is open in the child as kHandedScript.
bool StartChild(const std::string& program,
                const std::vector<std::string>& arguments, Child* child,
                int script = -1);

// Stops the child and all of its group: SIGTERM, then SIGKILL when it has
// not ended within a second; then waits for it.
void StopChild(Child* child);

// Appends what is left to read from the child to `log`, then waits for it.
void FinishChild(Child* child, std::string* log);

// Asks `zemc` whether it takes the -w words among `words`: "" when it
// does, else its reason, as it prints it.
std::string RefusedWarnings(const std::string& zemc,
                            const std::vector<std::string>& words);

// Reads once from `fd` into `log`; false at the end (or an error).
bool ReadSome(int fd, std::string* log);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_ZEMC_PROCESS_H_
