#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/project/dialogs.h"
#include "core/project/settings.h"

namespace quillon {

class RowStore;

inline constexpr std::string_view kScriptFileName = "脚本.edb";
inline constexpr std::string_view kDataFolderName = "data";

// The folder's own name, shown as the window caption and the project label;
// a name longer than 255 bytes shows as the empty text.
std::string ProjectDisplayName(std::string_view project_path);

// Makes sure the project's "data" folder exists, creating missing parents;
// when that fails, tries once to create the last folder alone. Silent.
void EnsureDataFolder(const std::filesystem::path& project_path);

// The current project: its folder (`CurrentProjectPath`), its mode
// (`ProjectMode`), and the menu operations "新建", "导入" and "保存" that
// change them. Dialogs go through `Dialogs`, so the same logic runs behind
// the GUI and in tests.
class ProjectWorkspace {
 public:
  ProjectWorkspace(std::filesystem::path program_folder, RowStore& rows, Dialogs& dialogs);

  // Called when the caption and the project label must show a new name.
  std::function<void(const std::string& display_name)> onDisplayNameChanged;
  // Called with a remark for the user that needs no answer.
  std::function<void(const std::string& notice)> onNotice;
  // Called once a project is open with its rows.
  std::function<void()> onProjectLoaded;
  // Asked before the rows are replaced by another project's ("导入", or
  // "新建" of a project that exists): false calls the operation off.
  std::function<bool()> mayReplaceRows;

  const std::filesystem::path& programFolder() const { return program_folder_; }
  std::string currentPath() const;
  bool background() const { return background_.load(std::memory_order_relaxed); }
  std::filesystem::path dataFolder() const;
  GlobalSettings globalSettings() const { return GlobalSettings(program_folder_); }
  ProjectSettings projectSettings() const { return ProjectSettings(currentPath()); }

  void NewProject();
  void OpenProject();
  // "导入" of a folder named without the chooser (the control interface):
  // false when it is no folder, the user kept the rows, or its script file
  // cannot be read.
  bool OpenFolder(const std::string& folder);
  // Writes the rows to the project's script file. Cells the file cannot
  // hold whole are listed first, and the user may call the save off. A
  // failure leaves the old file and is reported in a message box; the
  // result tells whether the file was written.
  bool SaveProject();

  // The folder chooser "请选择脚本目录": the chosen absolute path with
  // blanks removed, or the empty text unless it names an existing folder.
  std::string ChooseProjectFolder();

  // Makes `folder` current without any dialog, as start-up does: loads its
  // script file when it has one and reads its mode. Gives the reason when
  // the script file is there but cannot be read; nothing changes then.
  // ("导入" and "新建" likewise refuse a script file they cannot read,
  // with a message, rather than open the project without its rows.)
  std::optional<std::string> LoadProject(const std::filesystem::path& folder);

  // Tells the user when a settings file could not be written, as "保存"
  // does for the script; true when it was.
  bool reportSettingsWrite(bool written, const std::filesystem::path& file);

  void setCurrentPath(std::string path);
  void setBackground(bool background) { background_.store(background, std::memory_order_relaxed); }

 private:
  void showDisplayName();
  bool openChosen(const std::string& folder);
  // Replaces the rows by the folder's script file; a missing file gives no
  // rows.
  std::optional<std::string> loadRows(const std::filesystem::path& folder);

  std::filesystem::path program_folder_;
  RowStore& rows_;
  Dialogs& dialogs_;
  mutable std::mutex path_mutex_;
  std::string current_path_;
  std::atomic<bool> background_{false};
};

}  // namespace quillon
