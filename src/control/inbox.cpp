#include "control/inbox.h"

#include <QCoreApplication>
#include <QThread>

namespace quillon::control {

Inbox::~Inbox() {
  std::lock_guard lock(mutex_);
  for (Letter& letter : pending_) {
    if (letter.waiter) release(*letter.waiter);
  }
}

void Inbox::post(std::function<void()> work) { deliver({std::move(work), nullptr}); }

void Inbox::call(std::function<void()> work) {
  if (!QCoreApplication::instance() || QThread::currentThread() == thread()) {
    work();
    return;
  }
  Waiter waiter;
  deliver({std::move(work), &waiter});
  std::unique_lock lock(waiter.mutex);
  waiter.over_changed.wait(lock, [&] { return waiter.over; });
}

void Inbox::deliver(Letter letter) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    // A wake-up already on its way takes this letter too.
    wake = pending_.empty();
    pending_.push_back(std::move(letter));
  }
  if (wake) QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void Inbox::release(Waiter& waiter) {
  // Told while the lock is held: the waiter cannot return, and take its
  // condition with it, before the notification is done.
  std::lock_guard lock(waiter.mutex);
  waiter.over = true;
  waiter.over_changed.notify_one();
}

void Inbox::drain() {
  std::vector<Letter> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  for (Letter& letter : batch) {
    letter.work();
    if (letter.waiter) release(*letter.waiter);
  }
}

}  // namespace quillon::control
