#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillon::platform {

// A desktop for tests: it keeps real state (its windows, its clipboard) and
// logs every call with the time it came, so a test reads like the sequence
// it expects.
class FakeDesktop : public Desktop {
 public:
  struct Call {
    std::chrono::steady_clock::time_point at;
    std::string what;  // for example "wait 250"
  };

  // Whether pumpingWait really waits; off, it only logs.
  bool real_waits = true;

  void addWindow(WindowHandle window);
  void closeWindow(WindowHandle window);

  bool isWindow(WindowHandle window) override;
  void pumpingWait(int ms) override;
  std::string clipboardText() override;
  void setClipboardText(std::string_view text) override;

  std::vector<Call> calls() const;
  // The logged calls' texts, optionally only those that start with `prefix`.
  std::vector<std::string> log(std::string_view prefix = {}) const;
  void clearLog();

 private:
  void record(std::string what);

  mutable std::mutex mutex_;
  std::set<WindowHandle> windows_;
  std::string clipboard_;
  std::vector<Call> calls_;
};

}  // namespace quillon::platform
