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

// Starts `program` with `arguments` after argv[0]; false when it could not
// be started. The child gets the default disposition of the signals
// zembuild takes for itself.
bool StartChild(const std::string& program,
                const std::vector<std::string>& arguments, Child* child);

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
