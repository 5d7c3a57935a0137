#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/rows/command_table.h"
#include "core/stop_check.h"
#include "input/input_component.h"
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

// One executed row as the trace tells it.
struct RowTrace {
  int32_t row = 0;             // from 0
  std::string command;         // "(bookmark x)" or "(empty row)" for rows without one
  std::string result;          // what came of it: "done", "found at 3,4", "not found" ...
  std::string why;             // why, where the row knows it: "no file data/a.bmp"
  std::optional<int32_t> jump;  // the row it jumped to, from 0
  double milliseconds = 0;
  // "row 4 找图: not found: no file data/a.bmp (0.21 ms)", rows counted
  // from 1: the form of --trace, which scripts read.
  std::string line() const;
  // The same for the user, in Chinese: "第4行 找图：未找到（没有文件
  // data/a.bmp）（0.21 毫秒）". Texts it does not know stay as they are.
  std::string chineseLine() const;
};

// Receives the trace of a run, one entry per executed row, on the run's
// worker thread.
using TraceSink = std::function<void(const RowTrace& row)>;

// Plays the current script on a worker thread of its own, one row after the
// other, following the jumps the handlers return.
class ScriptRunner {
 public:
  ScriptRunner(RowStore& rows, ProjectWorkspace& project, Dialogs& dialogs, platform::Desktop& desktop);
  // Stops a run in progress and waits for its worker.
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Set up before the first run, and left alone while one goes on.
  CommandTable& commands() { return commands_; }
  // Called at every run start, in the order added, after the variables and
  // the output column were cleared and the input mode set to normal.
  void addRunStartHook(std::function<void()> hook) { start_hooks_.push_back(std::move(hook)); }
  void addObserver(RunObserver* observer);
  void removeObserver(RunObserver* observer);
  // Where the trace of every run goes; none (the default) keeps no trace.
  // Set while no run goes on.
  void setTraceSink(TraceSink sink) { trace_ = std::move(sink); }

  // How often each row ran in the last run and how long it took in all,
  // kept when switched on (while no run goes on); any thread may read them.
  struct RowStat {
    int64_t count = 0;
    double milliseconds = 0;
  };
  void keepRowStats(bool on) { keep_stats_ = on; }
  std::vector<RowStat> rowStats() const;

  // F5, on the user-interface thread (or the headless runner's). Ignored
  // while a run is in progress, and also while a stopped run's worker is
  // still finishing its row: two workers never run at once. A background
  // project needs a bound window that still exists. True when a run
  // started.
  bool StartRun() { return StartRun(0); }
  // "从此行运行": the same, from another row than the first.
  bool StartRun(int32_t from_row);
  // F6, from any thread (a signal handler included): asks the run to stop
  // and returns at once.
  void StopRun() { run_flag_.store(0, std::memory_order_relaxed); }

  // Pausing, from any thread. A pause takes effect between rows and inside
  // a long wait; F6 still stops a paused run at once. A step runs one row
  // of a paused run and pauses again.
  void Pause() { pause_.store(true, std::memory_order_relaxed); }
  void Resume();
  void Step();
  bool paused() const { return paused_.load(std::memory_order_relaxed); }
  // Any thread: the row the run is at (running it, or paused before it),
  // from 0; -1 when no run goes on.
  int32_t currentRow() const { return current_row_.load(std::memory_order_relaxed); }
  // Rows (from 0) a run pauses before; any thread.
  void setBreakpoints(std::set<int32_t> rows);
  // The worker, inside a row that takes long (a wait): waits while the run
  // is paused (and not stopped); the row then goes on where it was.
  void pauseInsideRow();

  // Any thread: whether a worker is still alive (running, or finishing
  // after a stop).
  bool busy() const { return worker_active_.load(std::memory_order_acquire); }
  // Any thread: waits until no worker is alive; false when the time ran out
  // first.
  bool waitUntilIdle(std::chrono::milliseconds timeout);

  // The run's state. Each accessor says which threads may touch it.

  // RunFlag, any thread: 1 while a run is in progress or asked for; a stop
  // makes it 0. Handlers that take long look at stopRequested() between
  // their steps.
  bool running() const { return run_flag_.load(std::memory_order_relaxed) == 1; }
  bool stopRequested() const { return run_flag_.load(std::memory_order_relaxed) == 0; }
  // The same for long work inside a row (typing, searching), which asks it
  // between its steps.
  StopCheck stopCheck() const {
    return [this] { return stopRequested(); };
  }

  // ReturnPosition, the worker only: where "跳回原位" continues; -1 for
  // nowhere.
  int32_t returnPosition() const { return return_position_; }
  void setReturnPosition(int32_t row) { return_position_ = row; }

  // GlobalDelay, milliseconds before every row: set by the worker
  // ("全局延时"), read by any thread; kept from one run to the next.
  int32_t globalDelay() const { return global_delay_.load(std::memory_order_relaxed); }
  void setGlobalDelay(int32_t ms) { global_delay_.store(ms, std::memory_order_relaxed); }

  // BoundWindow, any thread: the window of background rows, kNoWindow for
  // none. The window picker sets it; a change during a run takes effect
  // from the next row that reads it.
  platform::WindowHandle boundWindow() const { return bound_window_.load(std::memory_order_relaxed); }
  void setBoundWindow(platform::WindowHandle window) { bound_window_.store(window, std::memory_order_relaxed); }

  // InputMode, set by the worker (the enabling rows, every run start), read
  // by any thread (the editor's test buttons act in the mode of the last
  // run).
  input::InputMode inputMode() const { return input_mode_.load(std::memory_order_relaxed); }
  void setInputMode(input::InputMode mode) { input_mode_.store(mode, std::memory_order_relaxed); }

  // The script's variables: the worker's while a run goes on; a view may
  // take a copy (all()) at any time.
  VariableStore& variables() { return variables_; }
  const VariableStore& variables() const { return variables_; }

  // The trace, the worker only: whether a trace is kept, and what came of
  // the current row and why (a find that failed says why).
  bool tracing() const { return static_cast<bool>(trace_); }
  void traceNote(std::string result, std::string why = {}) {
    if (!trace_) return;
    row_note_ = std::move(result);
    row_why_ = std::move(why);
  }

  RowStore& rows() { return rows_; }
  ProjectWorkspace& project() { return project_; }
  Dialogs& dialogs() { return dialogs_; }
  platform::Desktop& desktop() { return desktop_; }
  void PumpingWait(int ms) { desktop_.pumpingWait(ms); }

 private:
  void run();
  // The row's jump, -1 for none; nothing when its handler failed.
  std::optional<int32_t> runRow(int32_t row);
  std::optional<int32_t> callHandler(const CommandHandler& handler, int32_t row, const std::string& command);
  void traceRow(int32_t row, const std::string& command, std::optional<int32_t> next,
                std::chrono::steady_clock::duration took, bool known);
  void rowFailed(int32_t row, const std::string& command, std::string_view what);
  void setCaption(std::string_view caption);
  void waitWhilePaused();

  RowStore& rows_;
  ProjectWorkspace& project_;
  Dialogs& dialogs_;
  platform::Desktop& desktop_;
  CommandTable commands_;
  std::vector<std::function<void()>> start_hooks_;
  std::mutex observers_mutex_;
  std::vector<RunObserver*> observers_;
  TraceSink trace_;
  bool keep_stats_ = false;
  mutable std::mutex stats_mutex_;
  std::vector<RowStat> stats_;

  std::atomic<int> run_flag_{0};
  int32_t return_position_ = -1;
  std::atomic<int32_t> global_delay_{0};
  std::atomic<platform::WindowHandle> bound_window_{platform::kNoWindow};
  std::atomic<input::InputMode> input_mode_{input::InputMode::Normal};
  VariableStore variables_;
  std::string row_note_, row_why_;
  // How long the current row waited paused: not part of its time.
  std::chrono::steady_clock::duration row_paused_{};

  std::atomic<bool> pause_{false};   // asked for
  std::atomic<bool> paused_{false};  // the worker waits
  std::atomic<bool> step_{false};    // one row, then pause again
  std::atomic<bool> pause_after_row_{false};
  std::mutex pause_mutex_;
  std::condition_variable resumed_;
  std::set<int32_t> breakpoints_;    // under pause_mutex_
  int32_t start_row_ = 0;
  std::atomic<int32_t> current_row_{-1};

  std::thread worker_;
  std::atomic<bool> worker_active_{false};
  std::mutex idle_mutex_;
  std::condition_variable idle_;
};

}  // namespace quillon
