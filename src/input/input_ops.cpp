#include "input/input_ops.h"

#include <cmath>

#include "core/text/encoding.h"
#include "input/key_tables.h"
#include "input/send_keys.h"

namespace quillon::input {

using platform::WindowHandle;

std::optional<Button> ParseButton(std::string_view text) {
  if (text == "左键") return Button::Left;
  if (text == "右键") return Button::Right;
  if (text == "中键") return Button::Middle;
  return std::nullopt;
}

std::optional<ButtonAction> ParseButtonAction(std::string_view text) {
  if (text == "单击") return ButtonAction::Click;
  if (text == "双击") return ButtonAction::DoubleClick;
  if (text == "按下") return ButtonAction::Press;
  if (text == "放开") return ButtonAction::Release;
  if (text == "上滚") return ButtonAction::WheelUp;
  if (text == "下滚") return ButtonAction::WheelDown;
  return std::nullopt;
}

PostedButton ParsePostedButton(std::string_view text) {
  std::optional<Button> button = ParseButton(text);
  if (!button) return PostedButton::Unnamed;
  switch (*button) {
    case Button::Left: return PostedButton::Left;
    case Button::Right: return PostedButton::Right;
    case Button::Middle: return PostedButton::Middle;
  }
  return PostedButton::Unnamed;
}

PostedKind ParsePostedKind(std::string_view text) {
  switch (ParseButtonAction(text).value_or(ButtonAction::WheelUp)) {
    case ButtonAction::Click: return PostedKind::Click;
    case ButtonAction::DoubleClick: return PostedKind::DoubleClick;
    case ButtonAction::Press: return PostedKind::Press;
    case ButtonAction::Release: return PostedKind::Release;
    default: return PostedKind::Unnamed;
  }
}

KeyActionKind ParseKeyAction(std::string_view text) {
  if (text == "单击") return KeyActionKind::Click;
  if (text == "按下") return KeyActionKind::Press;
  return KeyActionKind::Release;
}

InputComponent* InputOps::component(InputMode mode) const {
  switch (mode) {
    case InputMode::DD: return components_.dd;
    case InputMode::TianShi: return components_.tianshi;
    case InputMode::Dm: return components_.dm;
    default: return nullptr;
  }
}

void InputOps::MoveTo(InputMode mode, int32_t x, int32_t y) {
  if (InputComponent* c = component(mode)) return c->moveTo(x, y);
  MoveCursor(platform::kNoWindow, x, y);
}

void InputOps::MoveBy(InputMode mode, int32_t dx, int32_t dy) {
  if (InputComponent* c = component(mode)) return c->moveBy(dx, dy);
  platform::Point at = desktop_.cursorPos();
  MoveCursor(platform::kNoWindow, static_cast<int32_t>(int64_t{at.x} + dx), static_cast<int32_t>(int64_t{at.y} + dy));
}

void InputOps::MouseAction(InputMode mode, std::string_view button_text, std::string_view action_text) {
  std::optional<Button> button = ParseButton(button_text);
  std::optional<ButtonAction> action = ParseButtonAction(action_text);
  if (!button || !action) return;
  if (InputComponent* c = component(mode)) return c->mouseAction(*button, *action);
  normalMouseAction(*button, *action);
}

void InputOps::KeyAction(InputMode mode, int32_t key, std::string_view action_text, int32_t modifier) {
  KeyActionKind action = ParseKeyAction(action_text);
  if (InputComponent* c = component(mode)) return c->keyAction(key, action, modifier);
  normalKeyAction(key, action, modifier);
}

void InputOps::MoveCursor(WindowHandle window, int32_t x, int32_t y) {
  platform::Point origin{0, 0};
  if (window != platform::kNoWindow && window != 0) origin = desktop_.clientToScreen(window, origin);
  desktop_.setCursorPos(static_cast<int32_t>(int64_t{origin.x} + x), static_cast<int32_t>(int64_t{origin.y} + y));
}

void InputOps::click(uint32_t down, uint32_t up) {
  desktop_.mouseEvent(down, 0);
  desktop_.pumpingWait(25);
  desktop_.mouseEvent(up, 0);
}

void InputOps::normalMouseAction(Button button, ButtonAction action) {
  using namespace platform;
  bool middle = button == Button::Middle;
  uint32_t down = button == Button::Left ? kMouseLeftDown : middle ? kMouseMiddleDown : kMouseRightDown;
  uint32_t up = button == Button::Left ? kMouseLeftUp : middle ? kMouseMiddleUp : kMouseRightUp;
  switch (action) {
    case ButtonAction::Click: click(down, up); break;
    case ButtonAction::DoubleClick:
      click(down, up);
      // The middle button leaves a longer pause between its two clicks.
      desktop_.pumpingWait(middle ? 50 : 25);
      click(down, up);
      break;
    // The middle button has no press or release of its own, and the wheel
    // belongs to it alone.
    case ButtonAction::Press:
      if (!middle) desktop_.mouseEvent(down, 0);
      break;
    case ButtonAction::Release:
      if (!middle) desktop_.mouseEvent(up, 0);
      break;
    case ButtonAction::WheelUp:
      if (middle) desktop_.mouseEvent(kMouseWheel, 120);
      break;
    case ButtonAction::WheelDown:
      if (middle) desktop_.mouseEvent(kMouseWheel, -120);
      break;
  }
}

void InputOps::normalKeyAction(int32_t key, KeyActionKind action, int32_t modifier) {
  if (modifier != kNoModifier) {
    // The modifier is let go before the key.
    desktop_.keyEvent(modifier, false);
    desktop_.keyEvent(key, false);
    desktop_.keyEvent(modifier, true);
    desktop_.keyEvent(key, true);
  } else if (action == KeyActionKind::Click) {
    desktop_.keyEvent(key, false);
    desktop_.pumpingWait(0);
    desktop_.keyEvent(key, true);
  } else if (action == KeyActionKind::Press) {
    desktop_.keyEvent(key, false);
  } else {
    desktop_.keyEvent(key, true);
  }
}

namespace {

// x + 65536 y, truncated toward zero, low 32 bits: for a negative x the
// high word comes out one less than y, as the original packing did.
int64_t PackPoint(int32_t x, int32_t y) {
  double packed = std::trunc(static_cast<double>(x) + 65536.0 * static_cast<double>(y));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(packed)));
}

int64_t MakeLParam(platform::Point p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p.x) & 0xFFFF) | (static_cast<uint32_t>(p.y) << 16));
}

}  // namespace

void InputOps::PostMouseAction(WindowHandle window, int32_t x, int32_t y, PostedButton button, PostedKind kind) {
  using namespace platform;
  // The null handle stands for the desktop window.
  if (window == 0) window = desktop_.desktopWindow();
  int64_t point = PackPoint(x, y);
  auto screen_point = [&] { return MakeLParam(desktop_.clientToScreen(window, {x, y})); };
  if (button == PostedButton::WheelUp || button == PostedButton::WheelDown) {
    desktop_.postMessage(window, kWmMouseWheel, button == PostedButton::WheelUp ? 0x780010u : 0xFF880010u,
                         screen_point());
    return;
  }
  desktop_.postMessage(window, kWmMouseMove, 2, point);
  if (button == PostedButton::Unnamed) button = PostedButton::Left;
  if (kind == PostedKind::Unnamed) kind = PostedKind::Click;
  struct Messages {
    uint32_t down, up, dblclk;
    uint64_t down_wparam, up_wparam;
  };
  Messages m;
  switch (button) {
    case PostedButton::Left: m = {kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, 1, 0}; break;
    case PostedButton::Right: m = {kWmRButtonDown, kWmRButtonUp, kWmRButtonDblClk, 2, 2}; break;
    case PostedButton::Middle: m = {kWmMButtonDown, kWmMButtonUp, kWmMButtonDblClk, 0x10, 0}; break;
    default: return;
  }
  switch (kind) {
    case PostedKind::Click:
    case PostedKind::DoubleClick:
      desktop_.postMessage(window, m.down, m.down_wparam, point);
      desktop_.postMessage(window, m.up, m.up_wparam, point);
      if (kind == PostedKind::DoubleClick) desktop_.postMessage(window, m.dblclk, 0, point);
      break;
    case PostedKind::Press: desktop_.postMessage(window, m.down, m.down_wparam, point); break;
    case PostedKind::Release: desktop_.postMessage(window, m.up, m.up_wparam, point); break;
    default: break;
  }
  if (button == PostedButton::Right) {
    desktop_.postMessage(window, kWmContextMenu, static_cast<uint32_t>(window), screen_point());
  }
}

void InputOps::PostKeyMessage(WindowHandle window, int32_t code, bool up, bool system) {
  using namespace platform;
  uint32_t message = system ? (up ? kWmSysKeyUp : kWmSysKeyDown) : (up ? kWmKeyUp : kWmKeyDown);
  desktop_.postMessage(window, message, static_cast<uint32_t>(code), 0);
}

void InputOps::PostKeyAction(WindowHandle window, int32_t key, std::string_view action, int32_t modifier) {
  if (modifier == kNoModifier) {
    // "单击" posts the key-down alone: that is what a click has always sent.
    PostKeyMessage(window, key, ParseKeyAction(action) == KeyActionKind::Release, false);
    return;
  }
  PostKeyMessage(window, modifier, false, true);
  desktop_.pumpingWait(50);
  PostKeyMessage(window, key, false, false);
  desktop_.pumpingWait(10);
  PostKeyMessage(window, modifier, true, true);
  desktop_.pumpingWait(10);
  PostKeyMessage(window, key, true, false);
}

std::string EscapeSendKeys(std::string_view text) { return BraceCharacters(text, "+^%~"); }

void InputOps::SendKeysText(std::string_view text, const StopCheck& stop) {
  PlaySendKeys(EscapeSendKeys(text), desktop_, stop);
}

void InputOps::stroke(int32_t key, bool shift) {
  // Shift is let go before the key.
  if (shift) desktop_.keyEvent(kVkShift, false);
  desktop_.keyEvent(key, false);
  if (shift) desktop_.keyEvent(kVkShift, true);
  desktop_.keyEvent(key, true);
}

void InputOps::TypeTextByStrokes(std::string_view text, const StopCheck& stop) {
  std::string gb = Utf8ToGb18030(text);
  for (size_t i = 0; i < gb.size() && !StopAsked(stop);) {
    std::string_view character = NextTypingCharacter(gb, i);
    char first = character[0];
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    bool caps = letter && desktop_.keyState(kVkCapital) != 0;
    if (std::optional<KeyStroke> s = NormalTypingStroke(character, caps)) stroke(s->code, s->shift);
    // The keypad characters * + , - . / follow each other without a pause.
    if (first < 42 || first > 47) desktop_.pumpingWait(50);
  }
}

}  // namespace quillon::input
