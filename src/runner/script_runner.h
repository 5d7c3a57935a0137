#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/rows/command_table.h"
#include "platform/desktop.h"
#include "runner/variable_store.h"

namespace quillon {

class Dialogs;
class ProjectWorkspace;
class RowStore;

// Told what the main window's caption should say: "运行中" when a run's
// loop begins, "已停止" when it ends. Called on the run's worker thread.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void captionChanged(std::string_view caption) = 0;
};

// Plays the current script on a worker thread of its own, one row after the
// other, following the jumps the handlers return.
class ScriptRunner {
 public:
  ScriptRunner(RowStore& rows, ProjectWorkspace& project, Dialogs& dialogs, platform::Desktop& desktop);
  // Stops a run in progress and waits for its worker.
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Filled once, before the first run.
  CommandTable& commands() { return commands_; }
  // Called at every run start, in the order added, after the variables and
  // the output column were cleared and the input mode set to normal.
  void addRunStartHook(std::function<void()> hook) { start_hooks_.push_back(std::move(hook)); }
  void addObserver(RunObserver* observer) { observers_.push_back(observer); }

  // F5. Ignored while a run is in progress, and also while a stopped run's
  // worker is still finishing its row: two workers never run at once. A
  // background project needs a bound window that still exists. True when a
  // run started.
  bool StartRun();
  // F6. Asks the run to stop and returns at once.
  void StopRun() { RunFlag.store(0, std::memory_order_relaxed); }

  // Whether a worker is still alive (running, or finishing after a stop).
  bool busy() const { return worker_active_.load(std::memory_order_acquire); }
  // Waits until no worker is alive; false when the time ran out first.
  bool waitUntilIdle(std::chrono::milliseconds timeout);

  RowStore& rows() { return rows_; }
  ProjectWorkspace& project() { return project_; }
  Dialogs& dialogs() { return dialogs_; }
  platform::Desktop& desktop() { return desktop_; }
  void PumpingWait(int ms) { desktop_.pumpingWait(ms); }

  // 1 while a run is in progress or requested; 0 asks it to stop.
  std::atomic<int> RunFlag{0};
  // Where "跳回原位" continues; -1 for nowhere. Worker only.
  int32_t ReturnPosition = -1;
  // Pause before every row, in milliseconds; kept from one run to the next.
  std::atomic<int32_t> GlobalDelay{0};
  // The window background rows act on; -1 for none.
  std::atomic<int32_t> BoundWindow{-1};
  // Form of foreground input: 0 normal, 1 DD, 2 TianShi, 3 Dm.
  std::atomic<int32_t> InputMode{0};
  // The script's variables. Worker only while a run is in progress.
  VariableStore Variables;

 private:
  void run();
  void setCaption(std::string_view caption);

  RowStore& rows_;
  ProjectWorkspace& project_;
  Dialogs& dialogs_;
  platform::Desktop& desktop_;
  CommandTable commands_;
  std::vector<std::function<void()>> start_hooks_;
  std::vector<RunObserver*> observers_;

  std::thread worker_;
  std::atomic<bool> worker_active_{false};
  std::mutex idle_mutex_;
  std::condition_variable idle_;
};

}  // namespace quillon
