// The compiles running at once: a zemc each, whose output is gathered as
// it comes, so that the next document starts as soon as any compile ends.
// SIGINT and SIGTERM are taken for zembuild while the pool lives, and come
// out of Wait like the end of a job.
#ifndef ZEMC_WORKSPACE_JOB_POOL_H_
#define ZEMC_WORKSPACE_JOB_POOL_H_

#include <signal.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "workspace/zemc_process.h"

namespace zemc {

class JobPool {
 public:
  JobPool();
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // False when the program could not be started. `script`: as for
  // StartChild.
  bool Start(size_t id, const std::string& program,
             const std::vector<std::string>& arguments, int script = -1);
  size_t running() const { return jobs_.size(); }

  // Waits until jobs end, appending each with everything it printed to
  // `finished`; 0, or the number of a signal that came instead.
  int Wait(std::vector<std::pair<size_t, std::string>>* finished);
  // A signal that has come and not yet been returned; 0 when none.
  int Pending();
  // Ends every running job and waits for it (a bounded wait: see
  // StopChild); their ids.
  std::vector<size_t> StopAll();

 private:
  struct Job {
    size_t id;
    Child child;
    std::string log;
  };

  int ReadSignal();

  std::vector<Job> jobs_;
  sigset_t taken_;
  sigset_t before_;
  int signals_ = -1;
};

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_JOB_POOL_H_
