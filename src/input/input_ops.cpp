#include "input/input_ops.h"

#include <cmath>

#include "core/text/encoding.h"
#include "input/key_tables.h"
#include "input/send_keys.h"

namespace quillon::input {

using platform::WindowHandle;

InputPlugin* InputOps::plugin(int32_t mode) const {
  switch (mode) {
    case 1: return plugins_.dd;
    case 2: return plugins_.tianshi;
    case 3: return plugins_.dm;
    default: return nullptr;
  }
}

void InputOps::MoveTo(int32_t mode, int32_t x, int32_t y) {
  if (InputPlugin* p = plugin(mode)) return p->moveTo(x, y);
  MoveCursor(0, x, y);
}

void InputOps::MoveBy(int32_t mode, int32_t dx, int32_t dy) {
  if (InputPlugin* p = plugin(mode)) return p->moveBy(dx, dy);
  platform::Point at = desktop_.cursorPos();
  MoveCursor(0, static_cast<int32_t>(int64_t{at.x} + dx), static_cast<int32_t>(int64_t{at.y} + dy));
}

void InputOps::MouseAction(int32_t mode, std::string_view button, std::string_view action) {
  if (InputPlugin* p = plugin(mode)) return p->mouseAction(button, action);
  normalMouseAction(button, action);
}

void InputOps::KeyAction(int32_t mode, int32_t key, std::string_view action, int32_t modifier) {
  if (InputPlugin* p = plugin(mode)) return p->keyAction(key, action, modifier);
  normalKeyAction(key, action, modifier);
}

void InputOps::MoveCursor(WindowHandle window, int32_t x, int32_t y) {
  platform::Point origin{0, 0};
  if (window != 0) origin = desktop_.clientToScreen(window, origin);
  desktop_.setCursorPos(static_cast<int32_t>(int64_t{origin.x} + x), static_cast<int32_t>(int64_t{origin.y} + y));
}

void InputOps::click(uint32_t down, uint32_t up) {
  desktop_.mouseEvent(down, 0);
  desktop_.pumpingWait(25);
  desktop_.mouseEvent(up, 0);
}

void InputOps::normalMouseAction(std::string_view button, std::string_view action) {
  using namespace platform;
  uint32_t down, up;
  if (button == "左键") {
    down = kMouseLeftDown, up = kMouseLeftUp;
  } else if (button == "右键") {
    down = kMouseRightDown, up = kMouseRightUp;
  } else if (button == "中键") {
    down = kMouseMiddleDown, up = kMouseMiddleUp;
  } else {
    return;
  }
  bool middle = button == "中键";
  if (action == "单击") {
    click(down, up);
  } else if (action == "双击") {
    click(down, up);
    // The middle button leaves a longer pause between its two clicks.
    desktop_.pumpingWait(middle ? 50 : 25);
    click(down, up);
  } else if (action == "按下" && !middle) {
    desktop_.mouseEvent(down, 0);
  } else if (action == "放开" && !middle) {
    desktop_.mouseEvent(up, 0);
  } else if (action == "上滚" && middle) {
    desktop_.mouseEvent(kMouseWheel, 120);
  } else if (action == "下滚" && middle) {
    desktop_.mouseEvent(kMouseWheel, -120);
  }
}

void InputOps::normalKeyAction(int32_t key, std::string_view action, int32_t modifier) {
  if (modifier != -1) {
    // The modifier is let go before the key.
    desktop_.keyEvent(modifier, false);
    desktop_.keyEvent(key, false);
    desktop_.keyEvent(modifier, true);
    desktop_.keyEvent(key, true);
  } else if (action == "单击") {
    desktop_.keyEvent(key, false);
    desktop_.pumpingWait(0);
    desktop_.keyEvent(key, true);
  } else if (action == "按下") {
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

void InputOps::PostMouseAction(WindowHandle window, int32_t x, int32_t y, int32_t button, int32_t kind) {
  using namespace platform;
  if (window == 0) window = desktop_.desktopWindow();
  int64_t point = PackPoint(x, y);
  auto screen_point = [&] { return MakeLParam(desktop_.clientToScreen(window, {x, y})); };
  if (button == 4 || button == 5) {
    desktop_.postMessage(window, kWmMouseWheel, button == 4 ? 0x780010u : 0xFF880010u, screen_point());
    return;
  }
  desktop_.postMessage(window, kWmMouseMove, 2, point);
  if (button == 0) button = 1;
  if (kind == 0) kind = 1;
  struct Messages {
    uint32_t down, up, dblclk;
    uint64_t down_wparam, up_wparam;
  };
  Messages m;
  if (button == 1) {
    m = {kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, 1, 0};
  } else if (button == 2) {
    m = {kWmRButtonDown, kWmRButtonUp, kWmRButtonDblClk, 2, 2};
  } else if (button == 3) {
    m = {kWmMButtonDown, kWmMButtonUp, kWmMButtonDblClk, 0x10, 0};
  } else {
    return;
  }
  switch (kind) {
    case 1:
    case 2:
      desktop_.postMessage(window, m.down, m.down_wparam, point);
      desktop_.postMessage(window, m.up, m.up_wparam, point);
      if (kind == 2) desktop_.postMessage(window, m.dblclk, 0, point);
      break;
    case 3: desktop_.postMessage(window, m.down, m.down_wparam, point); break;
    case 4: desktop_.postMessage(window, m.up, m.up_wparam, point); break;
    default: break;
  }
  if (button == 2) {
    desktop_.postMessage(window, kWmContextMenu, static_cast<uint32_t>(window), screen_point());
  }
}

void InputOps::PostKeyMessage(WindowHandle window, int32_t code, bool up, bool system) {
  using namespace platform;
  uint32_t message = system ? (up ? kWmSysKeyUp : kWmSysKeyDown) : (up ? kWmKeyUp : kWmKeyDown);
  desktop_.postMessage(window, message, static_cast<uint32_t>(code), 0);
}

void InputOps::PostKeyAction(WindowHandle window, int32_t key, std::string_view action, int32_t modifier) {
  if (modifier == -1) {
    // "单击" posts the key-down alone: that is what a click has always sent.
    PostKeyMessage(window, key, !(action == "单击" || action == "按下"), false);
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

std::string EscapeSendKeys(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '+' || c == '^' || c == '%' || c == '~') {
      out += '{';
      out += c;
      out += '}';
    } else {
      out += c;
    }
  }
  return out;
}

void InputOps::SendKeysText(std::string_view text) {
  PlaySendKeys(ParseSendKeys(EscapeSendKeys(text)), desktop_);
}

void InputOps::stroke(int32_t key, bool shift) {
  // Shift is let go before the key.
  if (shift) desktop_.keyEvent(kVkShift, false);
  desktop_.keyEvent(key, false);
  if (shift) desktop_.keyEvent(kVkShift, true);
  desktop_.keyEvent(key, true);
}

void InputOps::TypeTextByStrokes(std::string_view text) {
  std::string gb = Utf8ToGb18030(text);
  for (std::string_view character : CutTypingCharacters(gb)) {
    char first = character[0];
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    bool caps = letter && desktop_.keyState(kVkCapital) != 0;
    if (std::optional<KeyStroke> s = NormalTypingStroke(character, caps)) stroke(s->code, s->shift);
    // The keypad characters * + , - . / follow each other without a pause.
    if (first < 42 || first > 47) desktop_.pumpingWait(50);
  }
}

}  // namespace quillon::input
