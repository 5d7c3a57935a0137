#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "input/input_component.h"
#include "platform/desktop.h"
#include "plugins/dd/uinput_node.h"

namespace quillon::plugins {

// Where the kernel's uinput device is: /dev/uinput. The tests point
// QUILLON_UINPUT_PATH at a file of their own to read what the device sends.
std::string UinputPath();

// Our DD driver ("DD驱动"): virtual input devices of the kernel, made through
// uinput on the first enabling and kept while the object lives. One device
// is a keyboard with a mouse's buttons, relative motion and wheel; the other
// an absolute pointer whose range is the screen, for moves to a point (a
// device with both kinds of motion is not read right by every input
// driver). Their input comes from the kernel, so every program sees it as
// real input, on X11 and Wayland alike.
//
// The DD_* functions are the driver's calls. Each returns 1 when its events
// went out and 0 when they did not, and does nothing before the devices
// exist. Waits go through the desktop.
//
// Threads: the script's worker thread and the user-interface thread; the
// device's events are sent one call at a time.
class DdDevice : public input::InputComponent {
 public:
  // `uinput_path` is where the devices are made (UinputPath()).
  DdDevice(platform::Desktop& desktop, std::string uinput_path);
  ~DdDevice() override;

  bool enabled() const override { return enabled_; }
  // Makes the devices and checks them with the driver's start-up move
  // DD_movR(1, 1); false when uinput cannot be opened or the kernel
  // refuses the devices.
  bool enable() override;

  void moveTo(int32_t x, int32_t y) override { DD_mov(x, y); }
  void moveBy(int32_t dx, int32_t dy) override { DD_movR(dx, dy); }
  void mouseAction(input::Button button, input::ButtonAction action) override;
  void keyAction(int32_t key, input::KeyActionKind action, int32_t modifier) override;
  // "DD字符输入".
  void typeText(std::string_view text) override { DD_str(text); }

  // Buttons: 1 left down, 2 left up, 4 right down, 8 right up, 16 middle
  // down, 32 middle up.
  int32_t DD_btn(int32_t code);
  // The cursor to a screen point.
  int32_t DD_mov(int32_t x, int32_t y);
  int32_t DD_movR(int32_t dx, int32_t dy);
  // The wheel one notch: 1 up (away from the user), 2 down.
  int32_t DD_whl(int32_t direction);
  // A key down (1) or up (2); `code` is a DD key code (DD_todc) or a
  // virtual-key code.
  int32_t DD_key(int32_t code, int32_t direction);
  // Types a text: characters a US keyboard has, Enter and Tab on the
  // device's keys, every other character through the desktop's typing.
  int32_t DD_str(std::string_view text);
  // The DD key code of a virtual-key code; 0 for a key the device lacks.
  static int32_t DD_todc(int32_t vk);

 private:
  bool createDevices();
  int32_t emitKeys(std::initializer_list<InputEvent> events);
  int32_t click(int32_t down, int32_t up);

  platform::Desktop& desktop_;
  const std::string path_;
  std::mutex enable_mutex_;  // one enabling at a time, waits included
  std::atomic<bool> enabled_{false};

  std::mutex mutex_;  // the devices and the last absolute position
  std::unique_ptr<UinputNode> keys_;
  std::unique_ptr<UinputNode> pointer_;
  platform::Size range_;
  platform::Point last_point_;  // the absolute device's last position
};

}  // namespace quillon::plugins
