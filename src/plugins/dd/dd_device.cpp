#include "plugins/dd/dd_device.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/text/encoding.h"
#include "input/key_tables.h"
#include "input/send_keys.h"
#include "plugins/dd/dd_keys.h"

namespace quillon::plugins {
namespace {

using input::Button;
using input::ButtonAction;
using input::KeyActionKind;

// A new device needs a moment before the system reads it: what it sends
// earlier is lost.
constexpr int kSettleMs = 500;
// A pause after each typed character, so a long text does not overflow
// what the readers of the device buffer.
constexpr int kStrokeGapMs = 2;
// The device's keys reach the display through the kernel, a little later
// than the desktop's own typing: a pause before handing over keeps the
// characters in order.
constexpr int kHandOverMs = 30;
// The screen assumed for absolute moves when there is no display to ask.
constexpr platform::Size kDefaultScreen{1920, 1080};

UinputCapabilities KeyboardCapabilities() {
  UinputCapabilities device{"Quillon DD keyboard and mouse", {}, {REL_X, REL_Y, REL_WHEEL}, {}};
  // Every keyboard key; the codes from 256 up are buttons, and the ones of
  // joysticks and tablets would make the device one of those.
  for (uint16_t key = KEY_ESC; key < 256; ++key) device.keys.push_back(key);
  device.keys.insert(device.keys.end(), {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE});
  return device;
}

// An absolute pointer like a virtual machine's tablet: the buttons make
// the system take it for a mouse.
UinputCapabilities PointerCapabilities(platform::Size screen) {
  return {"Quillon DD absolute pointer",
          {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE},
          {},
          {{ABS_X, 0, screen.width - 1}, {ABS_Y, 0, screen.height - 1}}};
}

// The device's key and Shift state for a character it can type.
std::optional<std::pair<uint16_t, bool>> DeviceStroke(char32_t c) {
  std::optional<input::KeyStroke> stroke;
  if (c == U'\r' || c == U'\n') {
    stroke = input::KeyStroke{input::kVkReturn, false};
  } else if (c == U'\t') {
    stroke = input::KeyStroke{input::kVkTab, false};
  } else {
    stroke = input::UsKeyFor(c);
  }
  if (!stroke) return std::nullopt;
  uint16_t key = VirtualKeyToLinuxKey(stroke->code);
  if (key == 0) return std::nullopt;
  return std::make_pair(key, stroke->shift);
}

}  // namespace

std::string UinputPath() {
  const char* redirect = std::getenv("QUILLON_UINPUT_PATH");
  return redirect && *redirect ? redirect : "/dev/uinput";
}

DdDevice::DdDevice(platform::Desktop& desktop, std::string uinput_path)
    : desktop_(desktop), path_(std::move(uinput_path)) {}

DdDevice::~DdDevice() = default;

bool DdDevice::createDevices() {
  platform::Size screen = desktop_.screenSize();
  range_ = screen.width > 0 && screen.height > 0 ? screen : kDefaultScreen;
  keys_ = UinputNode::Create(path_, KeyboardCapabilities());
  if (keys_) pointer_ = UinputNode::Create(path_, PointerCapabilities(range_));
  if (!pointer_) keys_.reset();
  // A new absolute device starts at (0, 0) as far as the kernel knows.
  last_point_ = {0, 0};
  return keys_ != nullptr;
}

bool DdDevice::enable() {
  std::lock_guard serial(enable_mutex_);
  if (enabled_) return true;
  bool kernel;
  {
    std::lock_guard lock(mutex_);
    if (!createDevices()) return false;
    kernel = keys_->kernel();
  }
  if (kernel) desktop_.pumpingWait(kSettleMs);
  // The driver's start-up check: the devices must take a move of (1, 1).
  if (DD_movR(1, 1) == 0) {
    std::lock_guard lock(mutex_);
    pointer_.reset();
    keys_.reset();
    return false;
  }
  enabled_ = true;
  return true;
}

int32_t DdDevice::emitKeys(std::initializer_list<InputEvent> events) {
  std::lock_guard lock(mutex_);
  return keys_ && keys_->emit(events) ? 1 : 0;
}

int32_t DdDevice::DD_btn(int32_t code) {
  static constexpr struct {
    int32_t bit;
    uint16_t button;
    int32_t value;
  } kBits[] = {{1, BTN_LEFT, 1},   {2, BTN_LEFT, 0},    {4, BTN_RIGHT, 1},
               {8, BTN_RIGHT, 0},  {16, BTN_MIDDLE, 1}, {32, BTN_MIDDLE, 0}};
  int32_t result = 0;
  for (const auto& b : kBits) {
    if (code & b.bit) result = emitKeys({{EV_KEY, b.button, b.value}});
  }
  return result;
}

int32_t DdDevice::DD_mov(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  if (!pointer_) return 0;
  platform::Point to{std::clamp(x, 0, range_.width - 1), std::clamp(y, 0, range_.height - 1)};
  // The kernel drops a position equal to the device's last one, although
  // the cursor may have moved since (by the relative device or the user's
  // mouse): a position one pixel off first makes the move arrive.
  if (last_point_ == to) {
    int32_t beside = to.x > 0 ? to.x - 1 : to.x + 1;
    if (!pointer_->emit({{EV_ABS, ABS_X, beside}})) return 0;
  }
  if (!pointer_->emit({{EV_ABS, ABS_X, to.x}, {EV_ABS, ABS_Y, to.y}})) return 0;
  last_point_ = to;
  return 1;
}

int32_t DdDevice::DD_movR(int32_t dx, int32_t dy) { return emitKeys({{EV_REL, REL_X, dx}, {EV_REL, REL_Y, dy}}); }

int32_t DdDevice::DD_whl(int32_t direction) {
  if (direction != 1 && direction != 2) return 0;
  return emitKeys({{EV_REL, REL_WHEEL, direction == 1 ? 1 : -1}});
}

int32_t DdDevice::DD_todc(int32_t vk) {
  uint16_t key = VirtualKeyToLinuxKey(vk);
  return key == 0 ? 0 : kDdKeyBase + key;
}

int32_t DdDevice::DD_key(int32_t code, int32_t direction) {
  if (direction != 1 && direction != 2) return 0;
  int32_t key = code >= kDdKeyBase ? code - kDdKeyBase : VirtualKeyToLinuxKey(code);
  if (key <= 0 || key >= 256) return 0;
  return emitKeys({{EV_KEY, static_cast<uint16_t>(key), direction == 1 ? 1 : 0}});
}

int32_t DdDevice::DD_str(std::string_view text) {
  if (!enabled_) return 0;
  std::u32string characters = Utf8ToUtf32(text);
  std::u32string others;
  for (char32_t c : characters) {
    if (!DeviceStroke(c)) others += c;
  }
  desktop_.prepareTyping(others);
  int32_t result = 1;
  bool device_last = false;
  for (size_t i = 0; i < characters.size(); ++i) {
    char32_t c = characters[i];
    if (c == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') ++i;  // one Enter
    if (std::optional<std::pair<uint16_t, bool>> stroke = DeviceStroke(c)) {
      auto [key, shift] = *stroke;
      if (shift) result &= emitKeys({{EV_KEY, KEY_LEFTSHIFT, 1}});
      result &= emitKeys({{EV_KEY, key, 1}});
      result &= emitKeys({{EV_KEY, key, 0}});
      if (shift) result &= emitKeys({{EV_KEY, KEY_LEFTSHIFT, 0}});
      desktop_.pumpingWait(kStrokeGapMs);
      device_last = true;
    } else {
      if (device_last) desktop_.pumpingWait(kHandOverMs);
      desktop_.typeUnicode(c);
      device_last = false;
    }
  }
  return result;
}

int32_t DdDevice::click(int32_t down, int32_t up) {
  DD_btn(down);
  desktop_.pumpingWait(50);
  return DD_btn(up);
}

void DdDevice::mouseAction(Button button, ButtonAction action) {
  // The middle button has no press or release of its own, and the wheel
  // belongs to it alone.
  int32_t down = button == Button::Left ? 1 : button == Button::Right ? 4 : 16;
  bool middle = button == Button::Middle;
  switch (action) {
    case ButtonAction::Click: click(down, down * 2); break;
    case ButtonAction::DoubleClick:
      click(down, down * 2);
      desktop_.pumpingWait(50);
      click(down, down * 2);
      break;
    case ButtonAction::Press:
      if (!middle) DD_btn(down);
      break;
    case ButtonAction::Release:
      if (!middle) DD_btn(down * 2);
      break;
    case ButtonAction::WheelUp:
      if (middle) DD_whl(1);
      break;
    case ButtonAction::WheelDown:
      if (middle) DD_whl(2);
      break;
  }
}

void DdDevice::keyAction(int32_t key, KeyActionKind action, int32_t modifier) {
  if (modifier != input::kNoModifier) {
    DD_key(modifier, 1);
    desktop_.pumpingWait(100);
    DD_key(key, 1);
    desktop_.pumpingWait(100);
    DD_key(key, 2);
    desktop_.pumpingWait(100);
    DD_key(modifier, 2);
    return;
  }
  switch (action) {
    case KeyActionKind::Click: {
      int32_t code = DD_todc(key);
      DD_key(code, 1);
      desktop_.pumpingWait(50);
      DD_key(code, 2);
      break;
    }
    case KeyActionKind::Press: DD_key(key, 1); break;
    case KeyActionKind::Release: DD_key(key, 2); break;
  }
}

}  // namespace quillon::plugins
