#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::platform {

// A window handle. X window ids fit in 32 bits; -1 means none.
using WindowHandle = int32_t;

// The one seam between the program and the windowing system.
class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual bool isWindow(WindowHandle window) = 0;

  // Waits `ms` milliseconds; on the user-interface thread the windows keep
  // processing their events meanwhile. Values of 0 or less return at once.
  virtual void pumpingWait(int ms) = 0;

  // The system clipboard as text; the empty text when it holds none.
  virtual std::string clipboardText() = 0;
  virtual void setClipboardText(std::string_view text) = 0;
};

}  // namespace quillon::platform
