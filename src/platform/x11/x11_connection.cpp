#include "platform/x11/x11_connection.h"

#include <poll.h>

#include <mutex>
#include <set>

namespace quillon::platform::x11 {
namespace {

std::mutex g_displays_mutex;
std::set<Display*> g_displays;  // connections opened here
XErrorHandler g_previous_handler = nullptr;

thread_local Display* t_trapping = nullptr;
thread_local int t_error = 0;

bool IsOurs(Display* display) {
  std::lock_guard lock(g_displays_mutex);
  return g_displays.count(display) > 0;
}

int OnError(Display* display, XErrorEvent* event) {
  if (display == t_trapping) {
    if (t_error == 0) t_error = event->error_code;
    return 0;
  }
  // An untrapped error on our connection is a call that failed quietly; on
  // anybody else's it is theirs to handle.
  if (IsOurs(display) || !g_previous_handler) return 0;
  return g_previous_handler(display, event);
}

int OnIoError(Display*) { return 0; }

void InstallHandlersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    g_previous_handler = XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnIoError);
  });
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const char* name) {
  InstallHandlersOnce();
  Display* display = XOpenDisplay(name);
  if (!display) return nullptr;
  return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : display_(display) {
  {
    std::lock_guard lock(g_displays_mutex);
    g_displays.insert(display_);
  }
  XSetIOErrorExitHandler(display_, &Connection::OnConnectionLost, this);
}

Connection::~Connection() {
  // A connection whose server went away is left as it is: closing it
  // would wait on locks the broken connection still holds.
  if (alive()) XCloseDisplay(display_);
  std::lock_guard lock(g_displays_mutex);
  g_displays.erase(display_);
}

bool Connection::alive() const {
  if (!alive_.load(std::memory_order_relaxed)) return false;
  pollfd socket{ConnectionNumber(display_), 0, 0};
  if (::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    alive_.store(false, std::memory_order_relaxed);
    return false;
  }
  return true;
}

void Connection::OnConnectionLost(Display*, void* self) {
  // Returning here, instead of exiting, leaves the connection dead and the
  // program running.
  static_cast<Connection*>(self)->alive_.store(false, std::memory_order_relaxed);
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), saved_error_(t_error), saved_display_(t_trapping) {
  XSync(display_, False);  // errors of earlier calls are not ours
  t_trapping = display_;
  t_error = 0;
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  t_trapping = saved_display_;
  t_error = saved_error_;
}

bool ErrorTrap::failed() {
  XSync(display_, False);
  return t_error != 0;
}

}  // namespace quillon::platform::x11
