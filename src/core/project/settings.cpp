#include "core/project/settings.h"

#include "core/rows/params.h"
#include "core/rows/script_row.h"

namespace quillon {

std::string GlobalSettings::projectPath() const { return file_.read("路径", "脚本目录"); }

bool GlobalSettings::setProjectPath(std::string_view path) const {
  return file_.write("路径", "脚本目录", path);
}

GlobalSettings::Size GlobalSettings::windowSize() const {
  return {ParseInt(file_.read("窗口设置", "宽", "800")), ParseInt(file_.read("窗口设置", "高", "600"))};
}

bool GlobalSettings::setWindowSize(Size size) const {
  bool width = file_.write("窗口设置", "宽", std::to_string(size.width));
  bool height = file_.write("窗口设置", "高", std::to_string(size.height));
  return width && height;
}

std::string GlobalSettings::hotkey(std::string_view key, std::string_view fallback) const {
  return file_.read("热键", key, fallback);
}

bool GlobalSettings::setHotkey(std::string_view key, std::string_view name) const {
  return file_.write("热键", key, name);
}

std::string GlobalSettings::recording(std::string_view key, std::string_view fallback) const {
  return file_.read("录制", key, fallback);
}

bool GlobalSettings::setRecording(std::string_view key, std::string_view value) const {
  return file_.write("录制", key, value);
}

std::string GlobalSettings::portalGrant() const { return file_.read("桌面门户", "授权"); }

bool GlobalSettings::setPortalGrant(std::string_view token) const { return file_.write("桌面门户", "授权", token); }

std::string ProjectSettings::breakpoints() const { return file_.read("断点", "行"); }

bool ProjectSettings::setBreakpoints(std::string_view rows) const { return file_.write("断点", "行", rows); }

bool ProjectSettings::background() const { return file_.read("配置", "后台") == kTrue; }

bool ProjectSettings::setBackground(bool background) const {
  return file_.write("配置", "后台", background ? kTrue : kFalse);
}

std::string ProjectSettings::fontLibraryFile() const { return file_.read("字库配置", "文件名"); }

std::string ProjectSettings::fontLibraryColours() const { return file_.read("字库配置", "色彩描述"); }

bool ProjectSettings::setFontLibraryFile(std::string_view file) const {
  return file_.write("字库配置", "文件名", file);
}

bool ProjectSettings::setFontLibraryColours(std::string_view colours) const {
  return file_.write("字库配置", "色彩描述", colours);
}

std::string ProjectSettings::recognitionLibraryFile() const { return file_.read("次时代", "文件名"); }

bool ProjectSettings::setRecognitionLibraryFile(std::string_view file) const {
  return file_.write("次时代", "文件名", file);
}

std::string ProjectSettings::recognitionLibraryPassword() const { return file_.read("次时代", "密码"); }

void ProjectSettings::clearRecognitionLibraryPassword() const {
  if (!recognitionLibraryPassword().empty()) file_.write("次时代", "密码", "");
}

}  // namespace quillon
