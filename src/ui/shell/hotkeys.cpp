#include "ui/shell/hotkeys.h"

#include <algorithm>

#include "core/text/ascii.h"
#include "input/key_tables.h"
#include "ui/shell/main_window.h"

namespace quillon::ui {

std::span<const Hotkey> Hotkeys() {
  static const Hotkey table[] = {
      {1, nullptr, "F5", "启动", nullptr, "运行[F5键]", &MainWindow::run},
      {2, nullptr, "F6", "停止", nullptr, "停止[F6键]", &MainWindow::stop},
      {3, "暂停", "F7", "暂停", "暂停/继续的热键", "暂停/继续[F7键]", &MainWindow::pauseOrResume},
      {4, "单步", "F8", "单步", "单步的热键", "单步[F8键]", &MainWindow::step},
      {5, "录制", "F9", "录制", "录制的热键", "录制[F9键]", &MainWindow::record},
  };
  return table;
}

std::string HotkeyName(const Hotkey& hotkey, const GlobalSettings& settings) {
  return hotkey.setting ? settings.hotkey(hotkey.setting, hotkey.fallback) : hotkey.fallback;
}

int32_t HotkeyCode(const Hotkey& hotkey, const GlobalSettings& settings) {
  return input::KeyNameToCode(HotkeyName(hotkey, settings) + "键");
}

bool RegisterHotkeys(Session& session, std::function<void(int id)> fired, bool say) {
  // A desktop that takes no global keys at all says so once, elsewhere.
  if (!session.desktop().hotkeyRefusal().empty()) return false;
  GlobalSettings settings = session.workspace().globalSettings();
  bool all = true;
  for (const Hotkey& hotkey : Hotkeys()) {
    int32_t vk = HotkeyCode(hotkey, settings);
    if (vk == 0 || session.desktop().registerHotkey(hotkey.id, vk, fired)) continue;
    all = false;
    if (!say) continue;
    std::string name = HotkeyName(hotkey, settings);
    session.dialogs().message("", std::string(hotkey.what) + "热键 " + name + " 注册失败\r\n其他软件正在占用" + name +
                                      "热键");
  }
  return all;
}

bool AskHotkeys(Session& session) {
  ProjectWorkspace& workspace = session.workspace();
  GlobalSettings settings = workspace.globalSettings();
  for (const Hotkey& hotkey : Hotkeys()) {
    if (!hotkey.setting) continue;
    std::optional<std::string> answer = session.dialogs().askText(hotkey.question, HotkeyName(hotkey, settings));
    if (!answer) return false;
    std::string name = std::string(TrimBlanks(*answer));
    int32_t vk = input::KeyNameToCode(name + "键");
    bool fixed = std::ranges::any_of(Hotkeys(), [&](const Hotkey& other) {
      return !other.setting && HotkeyCode(other, settings) == vk;
    });
    if (vk == 0 || fixed) {
      session.dialogs().message("错误", "「" + name + "」不能作为热键，请输入 F1 到 F12 之类的键名（F5、F6 除外）");
      return false;
    }
    workspace.reportSettingsWrite(settings.setHotkey(hotkey.setting, name), settings.path());
  }
  return true;
}

}  // namespace quillon::ui
