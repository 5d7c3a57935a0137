#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/x11/x11_connection.h"

namespace quillon::platform::x11 {

// A connection of its own with a thread that reads its events and hands
// each to a handler. The handler runs with the lock held; other threads
// take the same lock for their calls on the connection.
class EventThread {
 public:
  using Handler = std::function<void(XEvent& event)>;

  explicit EventThread(std::unique_ptr<Connection> connection);
  ~EventThread();  // ends the thread
  EventThread(const EventThread&) = delete;
  EventThread& operator=(const EventThread&) = delete;

  // Starts reading; call once, after everything the handler uses is ready.
  void start(Handler handler);
  // Ends the thread; call before anything the handler uses goes.
  void stop();

  Connection& connection() { return *connection_; }
  Display* display() { return connection_->display(); }
  std::mutex& mutex() { return mutex_; }
  // Makes the thread look at the connection now, not at its next event:
  // call after requests whose answers it must read.
  void wake();

 private:
  void run();

  std::unique_ptr<Connection> connection_;
  Handler handler_;
  std::mutex mutex_;
  bool stopping_ = false;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace quillon::platform::x11
