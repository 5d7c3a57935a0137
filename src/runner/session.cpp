#include "runner/session.h"

#include <chrono>
#include <ctime>

#include "core/project/dialogs.h"
#include "core/project/script_file.h"
#include "core/text/file_io.h"
#include "plugins/components.h"

namespace quillon {

Session::Session(platform::Desktop& desktop, Dialogs& dialogs, std::filesystem::path program_folder)
    : desktop_(desktop),
      dialogs_(dialogs),
      workspace_(std::move(program_folder), rows_, dialogs_),
      engine_(rows_, workspace_, dialogs_, desktop_, plugins::MakeComponents(desktop_)) {
  workspace_.mayReplaceRows = [this] { return mayDropEdits(); };
  breakpoints_.onChanged = [this] { breakpointsChanged(); };
}

Session::~Session() { recovery_writer_.wait(); }

void Session::projectLoaded() {
  edits_.clean();
  history_.clear();
  recovery_writer_.wait();
  saved_breakpoints_ = workspace_.projectSettings().breakpoints();
  breakpoints_.setText(saved_breakpoints_);
}

bool Session::offerEditsKeptAside() {
  std::filesystem::path recovery = RecoveryPath(workspace_.currentPath());
  if (!IsRegularFile(recovery)) return false;
  std::error_code ec;
  // The question names the project and when its edits were kept aside.
  std::string when;
  auto written = std::filesystem::last_write_time(recovery, ec);
  if (!ec) {
    auto at = std::chrono::file_clock::to_sys(written);
    std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    char text[32];
    if (localtime_r(&t, &local) && std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local)) when = text;
  }
  std::string project = std::filesystem::path(workspace_.currentPath()).filename().string();
  std::string question = "工程「" + project + "」上次关闭时有未保存的修改" + (when.empty() ? "" : "（" + when + "）") +
                         "。\r\n恢复未保存的修改?";
  if (!dialogs_.askYesNo("恢复", question)) {
    std::filesystem::remove(recovery, ec);
    return false;
  }
  FileBytes bytes = ReadFileBytes(recovery);
  if (!bytes.bytes) {
    dialogs_.message("错误", recovery.string() + ": " + bytes.error);
    return false;
  }
  LoadScriptFile(*bytes.bytes, rows_);
  edits_.markChanged();  // restored, still not saved
  return true;
}

bool Session::save() {
  if (!workspace_.SaveProject()) return false;
  edits_.clean();
  dropEditsKeptAside();
  return true;
}

bool Session::mayDropEdits() {
  if (!unsaved()) return true;
  std::optional<int> answer = dialogs_.askChoice("提示", "当前脚本有未保存的修改，是否保存？", "保存", "不保存");
  if (!answer) return false;
  if (*answer == 0) return save();
  dropEditsKeptAside();
  return true;
}

void Session::keepEditsAside() {
  std::string project = workspace_.currentPath();
  uint64_t edits = edits_.edits();
  if (!edits_.changed() || edits == edits_kept_aside_ || project.empty() || !IsDirectory(project)) return;
  if (recovery_writer_.start(rows_.packed(), RecoveryPath(project))) edits_kept_aside_ = edits;
}

void Session::dropEditsKeptAside() {
  recovery_writer_.wait();
  std::error_code ec;
  std::filesystem::remove(RecoveryPath(workspace_.currentPath()), ec);
}

void Session::breakpointsChanged() {
  std::set<int> rows = breakpoints_.rows();
  runner().setBreakpoints({rows.begin(), rows.end()});
  std::string text = breakpoints_.text();
  if (text != saved_breakpoints_ && !workspace_.currentPath().empty()) {
    ProjectSettings settings = workspace_.projectSettings();
    if (workspace_.reportSettingsWrite(settings.setBreakpoints(text), settings.path())) saved_breakpoints_ = text;
  }
  if (onBreakpointsChanged) onBreakpointsChanged();
}

}  // namespace quillon
