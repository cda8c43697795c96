/*
 * Runs child processes side by side and gathers each one's output until it ends. SIGINT and
 * SIGTERM are blocked and read from a descriptor, so that a single poll in Wait watches for them
 * and for output together.
 */
#include "workspace/job_pool.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace zemc {

JobPool::JobPool() {
  sigemptyset(&taken_);
  sigaddset(&taken_, SIGINT);
  sigaddset(&taken_, SIGTERM);
  // Blocked before the descriptor is made: an unblocked signal would take its usual action instead
  // of waiting to be read.
  sigprocmask(SIG_BLOCK, &taken_, &before_);
  signals_ = signalfd(-1, &taken_, SFD_NONBLOCK | SFD_CLOEXEC);
}

JobPool::~JobPool() {
  StopAll();
  if (signals_ >= 0) close(signals_);
  // Comes last, since a signal still pending is delivered as soon as the old mask is back, and by
  // then the children are stopped.
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

bool JobPool::Start(size_t id, const std::string& program,
                    const std::vector<std::string>& arguments, int script) {
  Job job{id, Child(), std::string()};
  if (!StartChild(program, arguments, &job.child, script)) return false;
  jobs_.push_back(std::move(job));
  return true;
}

int JobPool::ReadSignal() {
  signalfd_siginfo info;
  if (signals_ < 0 || read(signals_, &info, sizeof info) != sizeof info) {
    return 0;
  }
  return static_cast<int>(info.ssi_signo);
}

int JobPool::Pending() { return ReadSignal(); }

int JobPool::Wait(std::vector<std::pair<size_t, std::string>>* finished) {
  std::vector<pollfd> watched;
  watched.reserve(jobs_.size() + 1);
  // Slot 0 is the signals, so job i sits at i + 1 below. poll skips a negative descriptor, so a
  // failed signalfd only means no signals are seen.
  watched.push_back({signals_, POLLIN, 0});
  for (const Job& job : jobs_) watched.push_back({job.child.output, POLLIN, 0});
  if (poll(watched.data(), watched.size(), -1) < 0) {
    if (errno == EINTR) return 0;
    // Without poll, the oldest job is read to its end, then the next.
    Job& oldest = jobs_.front();
    FinishChild(&oldest.child, &oldest.log);
    finished->emplace_back(oldest.id, std::move(oldest.log));
    jobs_.erase(jobs_.begin());
    return 0;
  }
  if (watched[0].revents != 0) {
    const int signal = ReadSignal();
    // Jobs with output waiting stay in the pool, for the next Wait or for StopAll.
    if (signal != 0) return signal;
  }
  std::vector<Job> left;
  left.reserve(jobs_.size());
  for (size_t i = 0; i < jobs_.size(); ++i) {
    Job& job = jobs_[i];
    if (watched[i + 1].revents == 0 || ReadSome(job.child.output, &job.log)) {
      left.push_back(std::move(job));
      continue;
    }
    FinishChild(&job.child, &job.log);
    finished->emplace_back(job.id, std::move(job.log));
  }
  jobs_ = std::move(left);
  return 0;
}

std::vector<size_t> JobPool::StopAll() {
  std::vector<size_t> stopped;
  // The negative pid signals the child's whole process group. Every group is told first, so they
  // can end together rather than one after another.
  for (Job& job : jobs_) kill(-job.child.pid, SIGTERM);
  for (Job& job : jobs_) {
    StopChild(&job.child);
    stopped.push_back(job.id);
  }
  jobs_.clear();
  return stopped;
}

}  // namespace zemc
