#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"

namespace quillon::testing {

// An Xvfb server of the tests' own on a free display; $DISPLAY points at
// it while it runs, and it is ended by its id, or by the system when the
// test process dies first. It writes nowhere the test's output goes, so a
// runner waiting for that output is never kept waiting by it. -noreset
// keeps the server's state when its last client goes.
class XvfbProcess {
 public:
  // Empty until started; `display()` is empty when Xvfb could not start.
  // `extra` arguments go to Xvfb after the usual ones (for example
  // "-extension", "MIT-SHM" to turn shared memory off).
  void start(int width = 1280, int height = 1024, const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                                     "tcp", "-noreset"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
      ::close(fds[0]);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    char c;
    while (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
  }
  void stop() { EndChild(pid_); }
  ~XvfbProcess() { stop(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace quillon::testing

#if __has_include(<gtest/gtest.h>) && defined(QUILLON_GTEST_XVFB)
#include <gtest/gtest.h>

namespace quillon::testing {

// The Xvfb of a GoogleTest binary, started before its tests and ended after.
class XvfbEnvironment : public ::testing::Environment {
 public:
  explicit XvfbEnvironment(std::vector<std::string> extra = {}) : extra_(std::move(extra)) {}
  void SetUp() override {
    xvfb_.start(1280, 1024, extra_);
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start within 10 seconds";
  }
  void TearDown() override { xvfb_.stop(); }
  const std::string& display() const { return xvfb_.display(); }

 private:
  std::vector<std::string> extra_;
  XvfbProcess xvfb_;
};

}  // namespace quillon::testing
#endif
