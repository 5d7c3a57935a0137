#include "platform/fake/fake_desktop.h"

#include "platform/null/null_desktop.h"

namespace quillon::platform {

void FakeDesktop::record(std::string what) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::chrono::steady_clock::now(), std::move(what)});
}

void FakeDesktop::addWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  windows_.insert(window);
}

void FakeDesktop::closeWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
}

bool FakeDesktop::isWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return windows_.count(window) > 0;
}

void FakeDesktop::pumpingWait(int ms) {
  record("wait " + std::to_string(ms));
  if (real_waits) SleepMilliseconds(ms);
}

std::string FakeDesktop::clipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

void FakeDesktop::setClipboardText(std::string_view text) {
  record("clipboard " + std::string(text));
  std::lock_guard lock(mutex_);
  clipboard_.assign(text);
}

std::vector<FakeDesktop::Call> FakeDesktop::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeDesktop::log(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Call& call : calls_) {
    if (call.what.compare(0, prefix.size(), prefix) == 0) out.push_back(call.what);
  }
  return out;
}

void FakeDesktop::clearLog() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace quillon::platform
