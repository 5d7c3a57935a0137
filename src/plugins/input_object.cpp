#include "plugins/input_object.h"

namespace quillon::plugins {

using input::Button;
using input::ButtonAction;
using input::KeyActionKind;
using namespace platform;

bool HasDisplay(Desktop& desktop) {
  Size screen = desktop.screenSize();
  return screen.width > 0 && screen.height > 0;
}

bool InputObject::create() {
  if (!created_ && HasDisplay(desktop_)) created_ = true;
  return created_;
}

void InputObject::MoveTo(int32_t x, int32_t y) {
  if (created_) desktop_.setCursorPos(x, y);
}

void InputObject::MoveR(int32_t dx, int32_t dy) {
  if (!created_) return;
  Point at = desktop_.cursorPos();
  desktop_.setCursorPos(static_cast<int32_t>(int64_t{at.x} + dx), static_cast<int32_t>(int64_t{at.y} + dy));
}

void InputObject::click(uint32_t down, uint32_t up) {
  if (!created_) return;
  desktop_.mouseEvent(down, 0);
  desktop_.mouseEvent(up, 0);
}

void InputObject::LeftClick() { click(kMouseLeftDown, kMouseLeftUp); }

void InputObject::LeftDoubleClick() {
  LeftClick();
  LeftClick();
}

void InputObject::LeftDown() {
  if (created_) desktop_.mouseEvent(kMouseLeftDown, 0);
}

void InputObject::LeftUp() {
  if (created_) desktop_.mouseEvent(kMouseLeftUp, 0);
}

void InputObject::RightClick() { click(kMouseRightDown, kMouseRightUp); }

void InputObject::RightDown() {
  if (created_) desktop_.mouseEvent(kMouseRightDown, 0);
}

void InputObject::RightUp() {
  if (created_) desktop_.mouseEvent(kMouseRightUp, 0);
}

void InputObject::MiddleClick() { click(kMouseMiddleDown, kMouseMiddleUp); }

void InputObject::WheelUp() {
  if (created_) desktop_.mouseEvent(kMouseWheel, 120);
}

void InputObject::WheelDown() {
  if (created_) desktop_.mouseEvent(kMouseWheel, -120);
}

void InputObject::KeyPress(int32_t vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void InputObject::KeyDown(int32_t vk) {
  if (created_) desktop_.keyEvent(vk, false);
}

void InputObject::KeyUp(int32_t vk) {
  if (created_) desktop_.keyEvent(vk, true);
}

void InputObject::mouseAction(Button button, ButtonAction action) {
  // Only the left button has a double click of its own; the others click
  // twice with a pause. The middle button has no press or release, and the
  // wheel belongs to it alone.
  switch (button) {
    case Button::Left:
      switch (action) {
        case ButtonAction::Click: return LeftClick();
        case ButtonAction::DoubleClick: return LeftDoubleClick();
        case ButtonAction::Press: return LeftDown();
        case ButtonAction::Release: return LeftUp();
        default: return;
      }
    case Button::Right:
      switch (action) {
        case ButtonAction::Click: return RightClick();
        case ButtonAction::DoubleClick:
          RightClick();
          desktop_.pumpingWait(50);
          return RightClick();
        case ButtonAction::Press: return RightDown();
        case ButtonAction::Release: return RightUp();
        default: return;
      }
    case Button::Middle:
      switch (action) {
        case ButtonAction::Click: return MiddleClick();
        case ButtonAction::DoubleClick:
          MiddleClick();
          desktop_.pumpingWait(50);
          return MiddleClick();
        case ButtonAction::WheelUp: return WheelUp();
        case ButtonAction::WheelDown: return WheelDown();
        default: return;
      }
  }
}

void InputObject::keyAction(int32_t key, KeyActionKind action, int32_t modifier) {
  if (modifier != input::kNoModifier) {
    // Held around the key with pauses, so that programs reading the
    // keyboard state see the modifier down.
    KeyDown(modifier);
    desktop_.pumpingWait(100);
    KeyDown(key);
    desktop_.pumpingWait(100);
    KeyUp(key);
    desktop_.pumpingWait(100);
    KeyUp(modifier);
    return;
  }
  switch (action) {
    case KeyActionKind::Click: return KeyPress(key);
    case KeyActionKind::Press: return KeyDown(key);
    case KeyActionKind::Release: return KeyUp(key);
  }
}

}  // namespace quillon::plugins
