#pragma once

#include <cstdint>
#include <string_view>

#include "input/input_plugin.h"
#include "platform/desktop.h"

namespace quillon::input {

// The input components a foreground row can be switched to by its
// InputMode: 1 DD, 2 TianShi, 3 Dm.
struct InputPlugins {
  InputPlugin* dd;
  InputPlugin* tianshi;
  InputPlugin* dm;
};

// The input operations the commands call. The foreground operations take
// the InputMode (0 normal, 1 DD, 2 TianShi, 3 Dm, anything else normal);
// the background ones post window messages to one window.
class InputOps {
 public:
  InputOps(platform::Desktop& desktop, InputPlugins plugins) : desktop_(desktop), plugins_(plugins) {}

  void MoveTo(int32_t mode, int32_t x, int32_t y);
  void MoveBy(int32_t mode, int32_t dx, int32_t dy);
  // Button "左键", "右键", "中键"; action "单击", "双击", "按下", "放开",
  // "上滚", "下滚". Acts where the cursor is.
  void MouseAction(int32_t mode, std::string_view button, std::string_view action);
  // Key and modifier are virtual-key codes; modifier -1 for none. Action
  // "单击", "按下", anything else releases.
  void KeyAction(int32_t mode, int32_t key, std::string_view action, int32_t modifier);

  // Button 1 left, 2 right, 3 middle, 4 wheel up, 5 wheel down (0 is 1);
  // kind 1 click, 2 double click, 3 press, 4 release (0 is 1). A window of
  // 0 stands for the desktop window. x and y are client pixels.
  void PostMouseAction(platform::WindowHandle window, int32_t x, int32_t y, int32_t button, int32_t kind);
  void PostMouseAction(platform::WindowHandle window, int32_t button, int32_t kind) {
    PostMouseAction(window, 2, 2, button, kind);
  }
  void PostKeyAction(platform::WindowHandle window, int32_t key, std::string_view action, int32_t modifier);
  void PostKeyMessage(platform::WindowHandle window, int32_t code, bool up, bool system);

  // Puts the cursor on a client point of the window, or on a screen point
  // when the window is 0.
  void MoveCursor(platform::WindowHandle window, int32_t x, int32_t y);

  // "字符输入": the text in the SendKeys syntax, after "+", "^", "%" and "~"
  // have been escaped so that they type themselves.
  void SendKeysText(std::string_view text);
  // "字符输入2": key strokes per character from the normal typing table.
  void TypeTextByStrokes(std::string_view text);

  InputPlugin* plugin(int32_t mode) const;
  platform::Desktop& desktop() { return desktop_; }

 private:
  void normalMouseAction(std::string_view button, std::string_view action);
  void normalKeyAction(int32_t key, std::string_view action, int32_t modifier);
  void click(uint32_t down, uint32_t up);
  void stroke(int32_t key, bool shift);

  platform::Desktop& desktop_;
  InputPlugins plugins_;
};

// A text as SendKeysText hands it on: "+" becomes "{+}", and likewise "^",
// "%" and "~".
std::string EscapeSendKeys(std::string_view text);

}  // namespace quillon::input
