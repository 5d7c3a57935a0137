#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <string>

namespace quillon::platform::x11 {

// One connection to the X server. No X error ends the process: protocol
// errors on our connections are recorded for the ErrorTrap in progress and
// otherwise ignored, and a connection whose server went away is marked dead
// (every later call on it fails) instead of exiting.
class Connection {
 public:
  // Opens $DISPLAY (or `name`); nothing when no server answers.
  static std::unique_ptr<Connection> Open(const char* name = nullptr);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  // False once the server went away: Xlib noticed, or the socket was hung
  // up (looked at without Xlib, so it can be asked at any time from any
  // thread). After that no call may be made on the connection: Xlib, told
  // of the loss, leaves it in a state where the next call waits for ever.
  bool alive() const;
  Window root() const { return DefaultRootWindow(display_); }

 private:
  explicit Connection(Display* display);
  static void OnConnectionLost(Display* display, void* self);

  Display* display_;
  mutable std::atomic<bool> alive_{true};
};

// Catches the protocol errors of the calls made while it lives, on this
// thread and this connection: construct it, make the calls, then ask
// failed(), which waits for the server to have handled them.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  bool failed();

 private:
  Display* display_;
  int saved_error_;
  Display* saved_display_;
};

}  // namespace quillon::platform::x11
