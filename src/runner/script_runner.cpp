#include "runner/script_runner.h"

#include <string>

#include "core/project/dialogs.h"
#include "core/project/workspace.h"
#include "core/rows/row_store.h"

namespace quillon {

ScriptRunner::ScriptRunner(RowStore& rows, ProjectWorkspace& project, Dialogs& dialogs,
                           platform::Desktop& desktop)
    : rows_(rows), project_(project), dialogs_(dialogs), desktop_(desktop) {}

ScriptRunner::~ScriptRunner() {
  StopRun();
  if (worker_.joinable()) worker_.join();
}

void ScriptRunner::setCaption(std::string_view caption) {
  for (RunObserver* observer : observers_) observer->captionChanged(caption);
}

bool ScriptRunner::StartRun() {
  if (RunFlag.load(std::memory_order_relaxed) == 1 || busy()) return false;
  if (project_.background()) {
    int32_t window = BoundWindow.load(std::memory_order_relaxed);
    if (window == -1) {
      dialogs_.message("错误", "请先绑定窗口句柄");
      return false;
    }
    if (!desktop_.isWindow(window)) {
      dialogs_.message("错误", "当前绑定的窗口句柄已失效 请重新绑定！");
      return false;
    }
  }
  RunFlag.store(1, std::memory_order_relaxed);
  worker_active_.store(true, std::memory_order_release);
  if (worker_.joinable()) worker_.join();  // the last run's worker, already finished
  worker_ = std::thread([this] { run(); });
  return true;
}

bool ScriptRunner::waitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(idle_mutex_);
  return idle_.wait_for(lock, timeout, [this] { return !busy(); });
}

void ScriptRunner::run() {
  int32_t i = 0;
  ReturnPosition = -1;
  const int32_t n = rows_.count();
  Variables.clear();
  rows_.clearOutputColumn();
  InputMode.store(0, std::memory_order_relaxed);
  for (const auto& hook : start_hooks_) hook();

  if (n > 0) {
    setCaption("运行中");
    while (RunFlag.load(std::memory_order_relaxed) == 1 && i >= 0 && i < n) {
      if (int32_t delay = GlobalDelay.load(std::memory_order_relaxed); delay > 0) PumpingWait(delay);
      rows_.highlight(i);
      if (project_.background()) {
        int32_t window = BoundWindow.load(std::memory_order_relaxed);
        if (!desktop_.isWindow(window)) {
          dialogs_.message("错误", "该句柄错误" + std::to_string(window) + ",窗口是否已被关闭！");
          break;
        }
      }
      const CommandHandler* handler = commands_.lookup(rows_.text(i, kCommandColumn));
      int32_t next = handler ? (*handler)(i) : -1;
      if (next != -1) {
        ReturnPosition = i + 1;
        i = next;
        continue;
      }
      if (RunFlag.load(std::memory_order_relaxed) == 0) break;
      ++i;
    }
  }

  RunFlag.store(0, std::memory_order_relaxed);
  setCaption("已停止");
  {
    std::lock_guard lock(idle_mutex_);
    worker_active_.store(false, std::memory_order_release);
  }
  idle_.notify_all();
}

}  // namespace quillon
