#pragma once

#include <cstdint>
#include <string_view>

#include "core/stop_check.h"
#include "input/input_component.h"
#include "platform/desktop.h"

namespace quillon::input {

// The input components a foreground row can be switched to by its
// InputMode. The operations below lend them; their owner keeps them alive.
struct InputComponents {
  InputComponent* dd;
  InputComponent* tianshi;
  InputComponent* dm;
};

// The input operations the commands call. The foreground operations take
// the InputMode and go to its component, or are made here in the normal
// form; the background ones post window messages to one window. The row
// texts of buttons, actions and keys are read here, once, and components
// get them parsed.
//
// Threads: the script's worker thread, and the user-interface thread for
// the editor's test buttons.
class InputOps {
 public:
  InputOps(platform::Desktop& desktop, InputComponents components) : desktop_(desktop), components_(components) {}

  void MoveTo(InputMode mode, int32_t x, int32_t y);
  void MoveBy(InputMode mode, int32_t dx, int32_t dy);
  // Button "左键", "右键", "中键"; action "单击", "双击", "按下", "放开",
  // "上滚", "下滚"; other texts do nothing. Acts where the cursor is.
  void MouseAction(InputMode mode, std::string_view button, std::string_view action);
  // Key and modifier are virtual-key codes; kNoModifier for none. Action
  // "单击", "按下", anything else releases.
  void KeyAction(InputMode mode, int32_t key, std::string_view action, int32_t modifier);

  // A window of 0 stands for the desktop window. x and y are client
  // pixels.
  void PostMouseAction(platform::WindowHandle window, int32_t x, int32_t y, PostedButton button, PostedKind kind);
  void PostMouseAction(platform::WindowHandle window, PostedButton button, PostedKind kind) {
    PostMouseAction(window, 2, 2, button, kind);
  }
  void PostKeyAction(platform::WindowHandle window, int32_t key, std::string_view action, int32_t modifier);
  void PostKeyMessage(platform::WindowHandle window, int32_t code, bool up, bool system);

  // Puts the cursor on a client point of the window, or on a screen point
  // for kNoWindow (and for 0, the null handle).
  void MoveCursor(platform::WindowHandle window, int32_t x, int32_t y);

  // "字符输入": the text in the SendKeys syntax, after "+", "^", "%" and "~"
  // have been escaped so that they type themselves.
  // "字符输入2": key strokes per character from the normal typing table.
  // Both ask `stop` before every stroke and type nothing more once it says
  // stop; the caller knows whether a run it belongs to was stopped (the
  // editor's test buttons pass none).
  void SendKeysText(std::string_view text, const StopCheck& stop = {});
  void TypeTextByStrokes(std::string_view text, const StopCheck& stop = {});

  // The component of a mode; null for the normal form.
  InputComponent* component(InputMode mode) const;
  platform::Desktop& desktop() { return desktop_; }

 private:
  void normalMouseAction(Button button, ButtonAction action);
  void normalKeyAction(int32_t key, KeyActionKind action, int32_t modifier);
  void click(uint32_t down, uint32_t up);
  void stroke(int32_t key, bool shift);

  platform::Desktop& desktop_;
  InputComponents components_;
};

// A text as SendKeysText hands it on: "+" becomes "{+}", and likewise "^",
// "%" and "~".
std::string EscapeSendKeys(std::string_view text);

}  // namespace quillon::input
