#include "ui/shell/inbox.h"

namespace quillon::ui {

void Inbox::post(std::function<void()> work) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    // A wake-up already on its way takes this work too.
    wake = pending_.empty();
    pending_.push_back(std::move(work));
  }
  if (wake) QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void Inbox::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  for (auto& work : batch) work();
}

}  // namespace quillon::ui
