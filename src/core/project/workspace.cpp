#include "core/project/workspace.h"

#include "core/project/script_file.h"
#include "core/rows/row_store.h"
#include "core/text/ascii.h"
#include "core/text/encoding.h"
#include "core/text/file_io.h"

namespace quillon {

std::string ProjectDisplayName(std::string_view project_path) {
  while (project_path.size() > 1 && project_path.back() == '/') project_path.remove_suffix(1);
  size_t slash = project_path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? project_path : project_path.substr(slash + 1);
  if (Gb18030Length(name) > 255) return {};
  return std::string(name);
}

void EnsureDataFolder(const std::filesystem::path& project_path) {
  std::filesystem::path data = project_path / kDataFolderName;
  if (IsDirectory(data)) return;
  std::error_code ec;
  if (!std::filesystem::create_directories(data, ec)) std::filesystem::create_directory(data, ec);
}

namespace {

// A folder as the settings keep it: absolute, without a slash at its end.
std::string AbsoluteFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec).lexically_normal();
  std::string result = ec ? folder : absolute.string();
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

}  // namespace

ProjectWorkspace::ProjectWorkspace(std::filesystem::path program_folder, RowStore& rows, Dialogs& dialogs)
    : program_folder_(std::move(program_folder)), rows_(rows), dialogs_(dialogs) {}

std::string ProjectWorkspace::currentPath() const {
  std::lock_guard lock(path_mutex_);
  return current_path_;
}

void ProjectWorkspace::setCurrentPath(std::string path) {
  std::lock_guard lock(path_mutex_);
  current_path_ = std::move(path);
}

std::filesystem::path ProjectWorkspace::dataFolder() const {
  return std::filesystem::path(currentPath()) / kDataFolderName;
}

void ProjectWorkspace::showDisplayName() {
  if (onDisplayNameChanged) onDisplayNameChanged(ProjectDisplayName(currentPath()));
}

std::optional<std::string> ProjectWorkspace::loadRows(const std::filesystem::path& folder) {
  std::filesystem::path file = folder / kScriptFileName;
  // A save that was killed halfway left its temporary file behind.
  RemoveStaleTemporaries(file);
  RemoveStaleTemporaries(folder / ProjectSettings::kFileName);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // A folder without a script file is an empty script: the rows of the
    // project open before must not end up saved into this one.
    rows_.clear();
    if (onNotice) onNotice("该目录下没有脚本文件，已打开空脚本");
    return std::nullopt;
  }
  if (std::optional<std::string> error = ReadScriptFile(file, rows_)) return file.string() + ": " + *error;
  return std::nullopt;
}

std::string ProjectWorkspace::ChooseProjectFolder() {
  std::string chosen(TrimBlanks(dialogs_.chooseFolder("请选择脚本目录", program_folder_.string())));
  if (chosen.empty() || !IsDirectory(chosen)) return {};
  return AbsoluteFolder(chosen);
}

void ProjectWorkspace::OpenProject() {
  if (mayReplaceRows && !mayReplaceRows()) return;
  std::string folder = ChooseProjectFolder();
  if (!folder.empty()) openChosen(folder);
}

bool ProjectWorkspace::OpenFolder(const std::string& folder) {
  if (!IsDirectory(folder) || (mayReplaceRows && !mayReplaceRows())) return false;
  return openChosen(AbsoluteFolder(folder));
}

bool ProjectWorkspace::openChosen(const std::string& folder) {
  if (std::optional<std::string> error = loadRows(folder)) {
    dialogs_.message("错误", *error);
    return false;
  }
  setCurrentPath(folder);
  EnsureDataFolder(folder);
  showDisplayName();
  GlobalSettings global = globalSettings();
  reportSettingsWrite(global.setProjectPath(folder), global.path());
  setBackground(ProjectSettings(folder).background());
  if (onProjectLoaded) onProjectLoaded();
  return true;
}

void ProjectWorkspace::NewProject() {
  std::optional<std::string> name = dialogs_.askText("输入要创建的项目名", "");
  if (!name || name->empty()) return;
  bool background = dialogs_.askYesNo("模式", "是否后台模式");

  std::filesystem::path path = program_folder_ / *name;
  if (IsDirectory(path)) {
    if (mayReplaceRows && !mayReplaceRows()) return;
    if (std::optional<std::string> error = loadRows(path)) {
      dialogs_.message("错误", *error);
      return;
    }
    setCurrentPath(path.string());
    dialogs_.message("已存在", *name + "\r\n该项目已存在 已帮您打开");
    if (onProjectLoaded) onProjectLoaded();
    return;
  }
  std::error_code ec;
  if (!std::filesystem::create_directory(path, ec)) {
    dialogs_.message("错误", path.string() + "\r\n该脚本目录创建失败");
    return;
  }
  setCurrentPath(path.string());
  GlobalSettings global = globalSettings();
  reportSettingsWrite(global.setProjectPath(path.string()), global.path());
  EnsureDataFolder(path);
  showDisplayName();
  ProjectSettings project(path);
  reportSettingsWrite(project.setBackground(background), project.path());
  setBackground(background);
  // A new project keeps the rows shown: "保存" then writes them into it.
}

bool ProjectWorkspace::reportSettingsWrite(bool written, const std::filesystem::path& file) {
  if (!written) dialogs_.message("错误", file.string() + "\r\n保存失败");
  return written;
}

bool ProjectWorkspace::SaveProject() {
  std::filesystem::path file = std::filesystem::path(currentPath()) / kScriptFileName;
  PackedRows rows = rows_.packed();
  // The file's format is shared with other programs and stays as it is:
  // what it would cut is said first.
  std::vector<CutCell> cut = CellsCutOnSave(rows);
  if (!cut.empty() && !dialogs_.askYesNo("保存", CutCellsQuestion(rows, cut))) return false;
  if (SaveScriptFile(rows, file)) return true;
  dialogs_.message("错误", file.string() + "\r\n保存失败");
  return false;
}

std::optional<std::string> ProjectWorkspace::LoadProject(const std::filesystem::path& folder) {
  if (std::optional<std::string> error = loadRows(folder)) return error;
  setCurrentPath(folder.string());
  setBackground(ProjectSettings(folder).background());
  showDisplayName();
  if (onProjectLoaded) onProjectLoaded();
  return std::nullopt;
}

}  // namespace quillon
