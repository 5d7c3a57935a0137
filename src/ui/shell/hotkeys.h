#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/project/settings.h"
#include "runner/session.h"

namespace quillon::ui {

class MainWindow;

// The global keys: F5 and F6 for good, the others as the user sets them
// under "热键" in the program's settings. The one list the menus, the key
// handling, the recording and the settings go by.
struct Hotkey {
  int id;
  const char* setting;   // nothing: the key cannot be changed
  const char* fallback;
  const char* what;      // as the messages name it
  const char* question;  // "热键设置" asks for the key with it
  const char* menu;
  void (MainWindow::*action)();
};
std::span<const Hotkey> Hotkeys();

std::string HotkeyName(const Hotkey& hotkey, const GlobalSettings& settings);
// The key's virtual-key code; 0 for a name no key has.
int32_t HotkeyCode(const Hotkey& hotkey, const GlobalSettings& settings);

// Registers every hotkey; a press calls `fired` with the key's id, on the
// desktop's thread. With `say`, a key another program holds is said. False
// when any key could not be had.
bool RegisterHotkeys(Session& session, std::function<void(int id)> fired, bool say = true);

// "热键设置": asks for each key that can be changed and keeps the answers;
// false when the user called it off or named a key that cannot be one.
bool AskHotkeys(Session& session);

}  // namespace quillon::ui
