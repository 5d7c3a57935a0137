#include "platform/null/null_desktop.h"

#include <chrono>
#include <thread>

namespace quillon::platform {

void SleepMilliseconds(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Point NullDesktop::cursorPos() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void NullDesktop::setCursorPos(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  cursor_ = {x, y};
}

void NullDesktop::pumpingWait(int ms) { SleepMilliseconds(ms); }

std::string NullDesktop::clipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

void NullDesktop::setClipboardText(std::string_view text) {
  std::lock_guard lock(mutex_);
  clipboard_.assign(text);
}

}  // namespace quillon::platform
