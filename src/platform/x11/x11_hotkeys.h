#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/x11/x11_event_thread.h"

namespace quillon::platform::x11 {

// Global hotkeys: keys grabbed on the root window, on a connection and a
// thread of their own, so a press reaches us whatever window has the focus
// and whatever the rest of the program is doing.
class Hotkeys {
 public:
  static std::unique_ptr<Hotkeys> Open(const char* display_name);
  ~Hotkeys() { events_.stop(); }

  // Grabs the key with every combination of Caps Lock and Num Lock; false
  // when another client holds it already (the server answers BadAccess).
  bool add(int id, KeySym keysym, std::function<void(int)> fired);

 private:
  explicit Hotkeys(std::unique_ptr<Connection> connection);

  EventThread events_;
  Display* display_;
  std::map<KeyCode, std::pair<int, std::function<void(int)>>> keys_;  // guarded by the event thread's lock
};

}  // namespace quillon::platform::x11
