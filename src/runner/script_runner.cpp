#include "runner/script_runner.h"

#include <cstdio>
#include <exception>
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

void ScriptRunner::addObserver(RunObserver* observer) {
  std::lock_guard lock(observers_mutex_);
  observers_.push_back(observer);
}

void ScriptRunner::removeObserver(RunObserver* observer) {
  std::lock_guard lock(observers_mutex_);
  std::erase(observers_, observer);
}

void ScriptRunner::setCaption(std::string_view caption) {
  std::lock_guard lock(observers_mutex_);
  for (RunObserver* observer : observers_) observer->captionChanged(caption);
}

bool ScriptRunner::StartRun(int32_t from_row) {
  if (running() || busy()) return false;
  if (project_.background()) {
    platform::WindowHandle window = boundWindow();
    if (window == platform::kNoWindow) {
      dialogs_.message("错误", "请先绑定窗口句柄");
      return false;
    }
    if (!desktop_.isWindow(window)) {
      dialogs_.message("错误", "当前绑定的窗口句柄已失效 请重新绑定！");
      return false;
    }
    // Said once; the rows then find nothing to act on and take their
    // failure paths, and nothing goes to another window.
    if (std::string refusal = desktop_.backgroundRefusal(window); !refusal.empty()) dialogs_.message("提示", refusal);
  }
  run_flag_.store(1, std::memory_order_relaxed);
  pause_.store(false, std::memory_order_relaxed);
  step_.store(false, std::memory_order_relaxed);
  start_row_ = from_row;
  worker_active_.store(true, std::memory_order_release);
  if (worker_.joinable()) worker_.join();  // the last run's worker, already finished
  worker_ = std::thread([this] { run(); });
  return true;
}

bool ScriptRunner::waitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(idle_mutex_);
  return idle_.wait_for(lock, timeout, [this] { return !busy(); });
}

void ScriptRunner::Resume() {
  step_.store(false, std::memory_order_relaxed);
  {
    std::lock_guard lock(pause_mutex_);
    pause_.store(false, std::memory_order_relaxed);
  }
  resumed_.notify_all();
}

void ScriptRunner::Step() {
  {
    std::lock_guard lock(pause_mutex_);
    step_.store(true, std::memory_order_relaxed);
    pause_.store(false, std::memory_order_relaxed);
  }
  resumed_.notify_all();
}

void ScriptRunner::setBreakpoints(std::set<int32_t> rows) {
  std::lock_guard lock(pause_mutex_);
  breakpoints_ = std::move(rows);
}

void ScriptRunner::pauseInsideRow() {
  if (!pause_.load(std::memory_order_relaxed)) return;
  waitWhilePaused();
  // A step from here finishes this row and pauses before the next.
  if (step_.exchange(false, std::memory_order_relaxed)) pause_after_row_.store(true, std::memory_order_relaxed);
}

void ScriptRunner::waitWhilePaused() {
  if (!pause_.load(std::memory_order_relaxed) || stopRequested()) return;
  paused_.store(true, std::memory_order_relaxed);
  setCaption("已暂停");
  auto paused_at = std::chrono::steady_clock::now();
  {
    // A stop comes as a plain store (from a signal handler too), without a
    // notification: the wait looks at it now and then.
    std::unique_lock lock(pause_mutex_);
    while (pause_.load(std::memory_order_relaxed) && !stopRequested()) {
      resumed_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
  paused_.store(false, std::memory_order_relaxed);
  row_paused_ += std::chrono::steady_clock::now() - paused_at;
  if (!stopRequested()) setCaption("运行中");
}

void ScriptRunner::run() {
  int32_t i = start_row_;
  return_position_ = -1;
  const int32_t n = rows_.count();
  if (keep_stats_) {
    std::lock_guard lock(stats_mutex_);
    stats_.assign(static_cast<size_t>(std::max(n, 0)), RowStat{});
  }
  variables_.clear();
  rows_.clearOutputColumn();
  setInputMode(input::InputMode::Normal);
  for (const auto& hook : start_hooks_) hook();

  if (n > 0) {
    setCaption("运行中");
    while (running() && i >= 0 && i < n) {
      current_row_.store(i, std::memory_order_relaxed);
      if (int32_t delay = globalDelay(); delay > 0) PumpingWait(delay);
      {
        std::lock_guard lock(pause_mutex_);
        if (breakpoints_.contains(i)) pause_.store(true, std::memory_order_relaxed);
      }
      if (pause_.load(std::memory_order_relaxed)) {
        rows_.highlight(i);  // the row the run waits before
        waitWhilePaused();
        if (stopRequested()) break;
      }
      // A step lets one row through and pauses before the next.
      if (step_.exchange(false, std::memory_order_relaxed)) pause_after_row_.store(true, std::memory_order_relaxed);
      rows_.highlight(i);
      if (project_.background()) {
        platform::WindowHandle window = boundWindow();
        if (!desktop_.isWindow(window)) {
          dialogs_.message("错误", "该句柄错误" + std::to_string(window) + ",窗口是否已被关闭！");
          break;
        }
      }
      std::optional<int32_t> next = runRow(i);
      if (pause_after_row_.exchange(false, std::memory_order_relaxed)) pause_.store(true, std::memory_order_relaxed);
      if (!next) break;  // the row failed: the run stops
      if (*next != -1) {
        return_position_ = i + 1;
        i = *next;
        continue;
      }
      if (stopRequested()) break;
      ++i;
    }
  }

  run_flag_.store(0, std::memory_order_relaxed);
  current_row_.store(-1, std::memory_order_relaxed);
  setCaption("已停止");
  {
    std::lock_guard lock(idle_mutex_);
    worker_active_.store(false, std::memory_order_release);
  }
  idle_.notify_all();
}

std::optional<int32_t> ScriptRunner::runRow(int32_t row) {
  std::string command = rows_.text(row, kCommandColumn);
  const CommandHandler* handler = commands_.lookup(command);
  if (!trace_ && !keep_stats_) return handler ? callHandler(*handler, row, command) : -1;

  row_note_.clear();
  row_why_.clear();
  row_paused_ = {};
  auto start = std::chrono::steady_clock::now();
  std::optional<int32_t> next = handler ? callHandler(*handler, row, command) : -1;
  auto took = std::chrono::steady_clock::now() - start - row_paused_;
  if (trace_) traceRow(row, command, next, took, handler != nullptr);
  if (keep_stats_) {
    std::lock_guard lock(stats_mutex_);
    if (row >= 0 && row < static_cast<int32_t>(stats_.size())) {
      RowStat& stat = stats_[static_cast<size_t>(row)];
      ++stat.count;
      stat.milliseconds += std::chrono::duration<double, std::milli>(took).count();
    }
  }
  return next;
}

std::vector<ScriptRunner::RowStat> ScriptRunner::rowStats() const {
  std::lock_guard lock(stats_mutex_);
  return stats_;
}

std::optional<int32_t> ScriptRunner::callHandler(const CommandHandler& handler, int32_t row,
                                                 const std::string& command) {
  try {
    return handler(row);
  } catch (const std::exception& e) {
    rowFailed(row, command, e.what());
  } catch (...) {
    rowFailed(row, command, "unknown error");
  }
  return std::nullopt;
}

std::string RowTrace::line() const {
  std::string text = "row " + std::to_string(int64_t{row} + 1) + " " + command + ": " + result;
  if (!why.empty()) text += ": " + why;
  if (jump) text += (result.empty() && why.empty() ? "" : ", ") + std::string("jump to row ") + std::to_string(int64_t{*jump} + 1);
  char time[32];
  std::snprintf(time, sizeof time, " (%.2f ms)", milliseconds);
  return text + time;
}

namespace {

// The trace's own texts in Chinese, by how they begin; what follows the
// beginning (a name, a point, a number) is kept.
constexpr std::pair<std::string_view, std::string_view> kChineseTexts[] = {
    {"(empty row)", "（空行）"},
    {"(bookmark ", "（书签 "},
    {"done", "完成"},
    {"found at ", "找到，位置 "},
    {"not found on the screen", "屏幕上没有找到"},
    {"not found in the bound window", "绑定窗口中没有找到"},
    {"not found", "没有找到"},
    {"stopped", "已停止"},
    {"refused", "未执行"},
    {"failed", "出错"},
    {"recognised ", "识别为 "},
    {"library number ", "字库编号 "},
    {"no such command, nothing done", "没有这条指令，未执行"},
    {"its input component is not the active one, nothing typed", "它的输入组件不是当前启用的组件，未输入"},
    {"no file ", "没有文件 "},
    {"malformed parameters ", "参数格式不对 "},
    {"malformed range ", "范围格式不对 "},
    {"the Dm component is not enabled", "大漠组件未启用"},
    {"no capture of the screen", "无法截取屏幕"},
    {"no capture of the bound window", "无法截取绑定窗口"},
    {"cannot read ", "无法读取 "},
    {"cannot write the capture to the temporary folder", "无法把截图写入临时文件夹"},
    {"no colour", "没有颜色"},
};

std::string Chinese(std::string_view text) {
  for (const auto& [english, chinese] : kChineseTexts) {
    if (text.starts_with(english)) {
      std::string out = std::string(chinese) + std::string(text.substr(english.size()));
      if (english == "(bookmark " && out.ends_with(")")) out.replace(out.size() - 1, 1, "）");
      return out;
    }
  }
  // "data/x.png is no picture this program reads"
  constexpr std::string_view kNoPicture = " is no picture this program reads";
  if (text.ends_with(kNoPicture)) return std::string(text.substr(0, text.size() - kNoPicture.size())) + " 不是能读取的图片";
  return std::string(text);
}

}  // namespace

std::string RowTrace::chineseLine() const {
  std::string text = "第" + std::to_string(int64_t{row} + 1) + "行 " + Chinese(command) + "：" + Chinese(result);
  if (!why.empty()) text += "（" + Chinese(why) + "）";
  if (jump) text += (result.empty() && why.empty() ? "" : "，") + std::string("跳到第") + std::to_string(int64_t{*jump} + 1) + "行";
  char time[32];
  std::snprintf(time, sizeof time, "（%.2f 毫秒）", milliseconds);
  return text + time;
}

void ScriptRunner::traceRow(int32_t row, const std::string& command, std::optional<int32_t> next,
                            std::chrono::steady_clock::duration took, bool known) {
  RowTrace trace;
  trace.row = row;
  if (command.empty()) {
    std::string bookmark = rows_.text(row, kBookmarkColumn);
    trace.command = bookmark.empty() ? "(empty row)" : "(bookmark " + bookmark + ")";
  } else {
    trace.command = command;
  }
  trace.result = std::move(row_note_);
  trace.why = std::move(row_why_);
  if (!known && !command.empty()) trace.result = "no such command, nothing done";
  if (next && *next >= 0) trace.jump = *next;
  if (trace.result.empty() && !trace.jump) trace.result = "done";
  trace.milliseconds = std::chrono::duration<double, std::milli>(took).count();
  trace_(trace);
}

void ScriptRunner::rowFailed(int32_t row, const std::string& command, std::string_view what) {
  // The run stops; the rows and everything else stay as they are.
  traceNote("failed", std::string(what));
  std::string number = std::to_string(int64_t{row} + 1);
  std::fprintf(stderr, "quillon: row %s (%s) failed: %.*s; the run stops\n", number.c_str(), command.c_str(),
               static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  StopRun();
  dialogs_.message("错误", "第" + number + "行「" + command + "」出错，运行已停止：\r\n" + std::string(what));
}

}  // namespace quillon
