#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace quillon::control {

// Hands work from any thread to the thread this object lives on. The work
// waits in a queue behind a plain mutex and a bare queued call wakes the
// receiving thread, so everything handed over is ordered by a lock that the
// race checker sees, not only by Qt's own event queue.
class Inbox : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Work still queued is dropped; callers waiting in call() return.
  ~Inbox() override;

  // Any thread; the work runs later.
  void post(std::function<void()> work);
  // Any thread: runs the work on this object's thread and waits until it
  // ran, or until the inbox was destroyed without running it. On that
  // thread itself, or before there is an application to deliver it, the
  // work runs at once.
  void call(std::function<void()> work);

 private:
  struct Waiter {
    std::mutex mutex;
    std::condition_variable over_changed;
    bool over = false;
  };
  struct Letter {
    std::function<void()> work;
    Waiter* waiter = nullptr;  // the caller of call(), waiting
  };
  void deliver(Letter letter);
  static void release(Waiter& waiter);
  Q_INVOKABLE void drain();

  std::mutex mutex_;
  std::vector<Letter> pending_;
};

}  // namespace quillon::control
