#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/text/ini_file.h"

namespace quillon {

// "脚本配置.ini" in the program folder.
class GlobalSettings {
 public:
  static constexpr std::string_view kFileName = "脚本配置.ini";

  explicit GlobalSettings(const std::filesystem::path& program_folder)
      : file_(program_folder / kFileName) {}

  // Section "路径", key "脚本目录": the current project's folder.
  std::string projectPath() const;
  bool setProjectPath(std::string_view path) const;

  struct Size {
    int width;
    int height;
  };
  // Section "窗口设置", keys "宽" and "高", "800" and "600" when absent.
  Size windowSize() const;
  bool setWindowSize(Size size) const;

  // Section "热键", keys "暂停" and "单步": the key names of pausing and
  // stepping ("F7").
  std::string hotkey(std::string_view key, std::string_view fallback) const;
  bool setHotkey(std::string_view key, std::string_view name) const;

  // Section "录制": the choices of recordings ("停顿", "停顿上限", "图片",
  // "相似度").
  std::string recording(std::string_view key, std::string_view fallback) const;
  bool setRecording(std::string_view key, std::string_view value) const;

  // Section "桌面门户", key "授权": the desktop portals' restore token of
  // the screen and input granted last, so the next start asks no one.
  std::string portalGrant() const;
  bool setPortalGrant(std::string_view token) const;

  const std::filesystem::path& path() const { return file_.path(); }

 private:
  IniFile file_;
};

// "配置.ini" in a project folder.
class ProjectSettings {
 public:
  static constexpr std::string_view kFileName = "配置.ini";

  explicit ProjectSettings(const std::filesystem::path& project_folder)
      : file_(project_folder / kFileName) {}

  // Section "配置", key "后台": background mode exactly when it reads "真".
  bool background() const;
  bool setBackground(bool background) const;

  // Section "字库配置": the font library of the find-text test and its
  // colour description.
  std::string fontLibraryFile() const;
  std::string fontLibraryColours() const;
  bool setFontLibraryFile(std::string_view file) const;
  bool setFontLibraryColours(std::string_view colours) const;

  // Section "次时代", key "文件名": the recognition library of the test.
  std::string recognitionLibraryFile() const;
  bool setRecognitionLibraryFile(std::string_view file) const;

  // Section "断点", key "行": the rows (from 1) a run pauses before, joined
  // by ",".
  std::string breakpoints() const;
  bool setBreakpoints(std::string_view rows) const;
  // Key "密码": the library's password as older versions kept it, in clear
  // text. Read only to carry it over; the program keeps passwords elsewhere
  // and empties this key.
  std::string recognitionLibraryPassword() const;
  void clearRecognitionLibraryPassword() const;

  const std::filesystem::path& path() const { return file_.path(); }

 private:
  IniFile file_;
};

}  // namespace quillon
