#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace quillon::ui {

// Hands work from any thread to the thread this object lives on. The work
// waits in a queue behind a plain mutex and a bare queued call wakes the
// receiving thread, so everything handed over is ordered by a lock that the
// race checker sees, not only by Qt's own event queue.
//
// Work still queued when the inbox is destroyed is dropped; its owner stops
// the threads that post before it goes.
class Inbox : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Any thread.
  void post(std::function<void()> work);

 private:
  Q_INVOKABLE void drain();

  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace quillon::ui
