// The Wayland desktop: the compositor's connection for the screen, the
// devices and the native windows, and the X server of the session
// (XWayland) for X programs, whose windows keep their X ids.

#include "platform/wayland/wayland_desktop.h"

#include <linux/input-event-codes.h>

#include <mutex>

#include "platform/evdev/evdev_input.h"
#include "platform/linux_keys.h"
#include "platform/null/null_desktop.h"
#include "platform/wayland/wayland_client.h"
#include "platform/x11/x11_desktop.h"

namespace quillon::platform::wayland {
namespace {

constexpr const char* kNoHotkeys =
    "Wayland 下程序不能抢占全局热键：请在合成器里把 F5 等键绑定到 quillon ctl run / stop 等命令（见 README 的 "
    "Wayland 一节），或让程序读取输入设备";

class WaylandDesktop : public Desktop {
 public:
  WaylandDesktop(std::unique_ptr<Client> client, std::unique_ptr<Desktop> x11)
      : client_(std::move(client)), x11_(std::move(x11)) {
    // The global keys and the recorder read the input devices, where the
    // user may.
    evdev::InputDevices::OpenResult devices = evdev::InputDevices::Open(client_->layout());
    devices_ = std::move(devices.devices);
    devices_error_ = devices.error;
    // Only a change from here on says the user moved the pointer.
    if (x11_) x11_pointer_ = x11_->cursorPos();
    if (devices_) devices_pointer_ = devices_->pointer();
  }

  // Wayland tells no client where the pointer is. XWayland knows it while
  // it is over an X window, and the input devices tell how the user moved
  // it. What changed last wins: the pointer as XWayland or the devices saw
  // it move, or where this desktop put it.
  Point cursorPos() override {
    std::lock_guard lock(mutex_);
    if (x11_) {
      if (Point seen = x11_->cursorPos(); seen != x11_pointer_) {
        x11_pointer_ = seen;
        client_->setPointer(seen);
        if (devices_) devices_->setPointer(seen);
      }
    }
    if (devices_) {
      if (Point moved = devices_->pointer(); moved != devices_pointer_) {
        devices_pointer_ = moved;
        client_->setPointer(moved);
      }
    }
    return client_->pointer();
  }
  void setCursorPos(int32_t x, int32_t y) override {
    client_->moveTo({x, y});
    std::lock_guard lock(mutex_);
    if (devices_) devices_pointer_ = client_->pointer(), devices_->setPointer(devices_pointer_);
  }
  Size screenSize() override {
    Rect box = client_->layout();
    return {box.right, box.bottom};
  }

  void mouseEvent(uint32_t flags, int32_t data) override {
    if (flags & kMouseLeftDown) client_->button(BTN_LEFT, true);
    if (flags & kMouseLeftUp) client_->button(BTN_LEFT, false);
    if (flags & kMouseRightDown) client_->button(BTN_RIGHT, true);
    if (flags & kMouseRightUp) client_->button(BTN_RIGHT, false);
    if (flags & kMouseMiddleDown) client_->button(BTN_MIDDLE, true);
    if (flags & kMouseMiddleUp) client_->button(BTN_MIDDLE, false);
    if ((flags & kMouseWheel) && data != 0) {
      int32_t notches = std::max(1, std::abs(data) / 120);
      client_->wheel(data > 0 ? notches : -notches);
    }
  }
  void keyEvent(VirtualKey vk, bool up) override { client_->key(VirtualKeyToLinuxKey(vk), !up); }
  int32_t keyState(VirtualKey vk) override { return vk == kVkCapital && client_->capsLock() ? 1 : 0; }
  void typeUnicode(char32_t codepoint) override { client_->typeCharacter(codepoint); }
  void prepareTyping(std::u32string_view characters) override { client_->prepareTyping(characters); }

  bool isWindow(WindowHandle window) override {
    if (IsNativeWindow(window)) return client_->window(window).has_value();
    return x11_ && x11_->isWindow(window);
  }
  std::optional<Rect> windowRect(WindowHandle window) override {
    // The compositor tells no client where another's window lies.
    if (IsNativeWindow(window) || !x11_) return std::nullopt;
    return x11_->windowRect(window);
  }
  Point clientToScreen(WindowHandle window, Point point) override {
    if (IsNativeWindow(window) || !x11_) return point;
    return x11_->clientToScreen(window, point);
  }
  WindowHandle windowFromPoint(Point point) override { return x11_ ? x11_->windowFromPoint(point) : kNoWindow; }
  std::string windowText(WindowHandle window) override {
    if (IsNativeWindow(window)) {
      std::optional<Client::Window> found = client_->window(window);
      return found ? found->title : std::string();
    }
    return x11_ ? x11_->windowText(window) : std::string();
  }
  std::string className(WindowHandle window) override {
    if (IsNativeWindow(window)) {
      std::optional<Client::Window> found = client_->window(window);
      return found ? found->app_id : std::string();
    }
    return x11_ ? x11_->className(window) : std::string();
  }
  WindowHandle desktopWindow() override { return x11_ ? x11_->desktopWindow() : kNoWindow; }
  std::vector<WindowHandle> listedWindows() override {
    std::vector<WindowHandle> handles;
    for (const Client::Window& window : client_->windows()) {
      if (IsNativeWindow(window.handle)) handles.push_back(window.handle);
    }
    return handles;
  }

  BmpImage captureScreen() override { return client_->capture(client_->layout()); }
  BmpImage captureWindow(WindowHandle window) override {
    std::optional<Rect> rect = windowRect(window);
    if (!rect) return {};
    return client_->capture(*rect);
  }
  BmpImage screenCaptureFallback(int32_t width, int32_t height, int bits) override {
    if ((bits != 0 && bits != 24) || width <= 0 || height <= 0) return {};
    return client_->capture({0, 0, width, height});
  }
  BmpImage windowCaptureFallback(WindowHandle window) override {
    if (IsNativeWindow(window) || !x11_) return {};
    return x11_->windowCaptureFallback(window);
  }
  void prepareCapture() override { captureScreen(); }

  void postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) override {
    // A native window takes no input from other programs: nothing is sent,
    // neither to it nor elsewhere.
    if (IsNativeWindow(window) || !x11_) return;
    x11_->postMessage(window, message, wparam, lparam);
  }
  std::string backgroundRefusal(WindowHandle window) override {
    return IsNativeWindow(window) ? kNoBackgroundInput : std::string();
  }

  void pumpingWait(int ms) override { SleepMilliseconds(ms); }
  bool registerHotkey(int id, VirtualKey vk, std::function<void(int)> fired) override {
    return devices_ && devices_->registerHotkey(id, vk, std::move(fired));
  }
  std::string hotkeyRefusal() override {
    if (devices_) return {};
    return std::string(kNoHotkeys) + "；" + devices_error_;
  }
  std::unique_ptr<InputTap> tapInput(std::function<void(const TappedInput&)> sink) override {
    return devices_ ? devices_->tap(std::move(sink)) : nullptr;
  }
  std::string tapRefusal() override { return devices_error_; }

  std::string clipboardText() override {
    if (x11_) return x11_->clipboardText();
    std::lock_guard lock(mutex_);
    return clipboard_;
  }
  void setClipboardText(std::string_view text) override {
    if (x11_) return x11_->setClipboardText(text);
    std::lock_guard lock(mutex_);
    clipboard_ = text;
  }
  bool connected() override { return client_->alive(); }

 private:
  std::unique_ptr<Client> client_;
  std::unique_ptr<Desktop> x11_;  // XWayland; nothing when the session runs none
  std::mutex mutex_;
  std::string clipboard_;  // without XWayland: kept inside the process
  Point x11_pointer_{-1, -1};
  std::unique_ptr<evdev::InputDevices> devices_;  // nothing where the devices cannot be read
  std::string devices_error_;
  Point devices_pointer_{-1, -1};
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop(const char* display_name, const char* x11_display, std::string* why_not) {
  std::unique_ptr<Client> client = Client::Open(display_name, why_not);
  if (!client) return nullptr;
  std::unique_ptr<Desktop> x11;
  if (x11_display && *x11_display) x11 = x11::OpenDesktop(x11_display);
  return std::make_unique<WaylandDesktop>(std::move(client), std::move(x11));
}

}  // namespace quillon::platform::wayland
