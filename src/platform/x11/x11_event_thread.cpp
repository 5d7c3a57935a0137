#include "platform/x11/x11_event_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quillon::platform::x11 {

EventThread::EventThread(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

EventThread::~EventThread() {
  stop();
  if (wake_[0] >= 0) ::close(wake_[0]);
  if (wake_[1] >= 0) ::close(wake_[1]);
}

void EventThread::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
}

void EventThread::start(Handler handler) {
  handler_ = std::move(handler);
  thread_ = std::thread([this] { run(); });
}

void EventThread::wake() {
  if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

void EventThread::run() {
  pollfd fds[2] = {{ConnectionNumber(display()), POLLIN, 0}, {wake_[0], POLLIN, 0}};
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || !connection_->alive()) return;
      // Events another thread's calls read into the queue count too.
      while (XPending(display()) > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        handler_(event);
      }
    }
    ::poll(fds, wake_[0] >= 0 ? 2 : 1, 200);
    char drain[16];
    if (wake_[0] >= 0) {
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
  }
}

}  // namespace quillon::platform::x11
