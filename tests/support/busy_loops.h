#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <vector>

#include "support/subprocess.h"

namespace quillon::testing {

// Processes that only spin, so the machine is as busy as when other
// programs run beside ours. Ended by their ids when the object goes, or by
// the system when the test process dies first.
class BusyLoops {
 public:
  explicit BusyLoops(int count) {
    for (int i = 0; i < count; ++i) {
      pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        volatile unsigned long turns = 0;
        for (;;) turns = turns + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyLoops() {
    for (pid_t& pid : pids_) EndChild(pid);
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

  size_t running() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

}  // namespace quillon::testing
