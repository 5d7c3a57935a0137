#pragma once

#include <mutex>
#include <string>

#include "platform/desktop.h"

namespace quillon::platform {

// A desktop without a display: it knows no windows and keeps its clipboard
// text inside the process.
class NullDesktop : public Desktop {
 public:
  bool isWindow(WindowHandle window) override;
  void pumpingWait(int ms) override;
  std::string clipboardText() override;
  void setClipboardText(std::string_view text) override;

 private:
  std::mutex mutex_;
  std::string clipboard_;
};

// A plain sleep of `ms` milliseconds (nothing for 0 or less).
void SleepMilliseconds(int ms);

}  // namespace quillon::platform
