#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/evdev/evdev_input.h"
#include "platform/null/null_desktop.h"
#include "platform/wayland/wayland_desktop.h"

namespace quillon::platform::wayland {

// What every desktop of a Wayland session shares, whichever way it reaches
// the screen and the input: the session's X server (XWayland) for X
// programs and the clipboard, and the input devices for the global keys and
// the recorder. A desktop built on it gives the screen's layout and its
// captures; the captures of a window and of the screen's corner are taken
// from those.
class SessionDesktop : public Desktop {
 public:
  Size screenSize() override {
    Rect box = layout();
    return {box.right, box.bottom};
  }
  // The windows are the X programs' (XWayland); a desktop that knows
  // native windows as well answers for those itself.
  bool isWindow(WindowHandle window) override { return x11_ && x11_->isWindow(window); }
  std::optional<Rect> windowRect(WindowHandle window) override {
    return x11_ ? x11_->windowRect(window) : std::nullopt;
  }
  Point clientToScreen(WindowHandle window, Point point) override {
    return x11_ ? x11_->clientToScreen(window, point) : point;
  }
  std::string windowText(WindowHandle window) override { return x11_ ? x11_->windowText(window) : std::string(); }
  std::string className(WindowHandle window) override { return x11_ ? x11_->className(window) : std::string(); }
  WindowHandle windowFromPoint(Point point) override { return x11_ ? x11_->windowFromPoint(point) : kNoWindow; }
  WindowHandle desktopWindow() override { return x11_ ? x11_->desktopWindow() : kNoWindow; }
  BmpImage windowCaptureFallback(WindowHandle window) override {
    return x11_ ? x11_->windowCaptureFallback(window) : BmpImage();
  }
  void postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) override {
    if (x11_) x11_->postMessage(window, message, wparam, lparam);
  }
  std::string backgroundRefusal(WindowHandle window) override {
    return isWindow(window) ? std::string() : kNoBackgroundInput;
  }

  BmpImage captureScreen() override { return capture(layout()); }
  BmpImage captureWindow(WindowHandle window) override {
    std::optional<Rect> rect = windowRect(window);
    return rect ? capture(*rect) : BmpImage();
  }
  BmpImage screenCaptureFallback(int32_t width, int32_t height, int bits) override {
    if ((bits != 0 && bits != 24) || width <= 0 || height <= 0) return {};
    return capture({0, 0, width, height});
  }
  void prepareCapture() override { captureScreen(); }

  void pumpingWait(int ms) override { SleepMilliseconds(ms); }
  bool registerHotkey(int id, VirtualKey vk, std::function<void(int)> fired) override {
    return devices_ && devices_->registerHotkey(id, vk, std::move(fired));
  }
  std::string hotkeyRefusal() override {
    return devices_ ? std::string() : std::string(no_hotkeys_) + "；" + devices_error_;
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
  bool clipboardAsked(int milliseconds) override {
    return x11_ && x11_->clipboardAsked(milliseconds);
  }
  void setClipboardText(std::string_view text) override {
    if (x11_) return x11_->setClipboardText(text);
    std::lock_guard lock(mutex_);
    clipboard_ = text;
  }

 protected:
  // `no_hotkeys` tells the user where to bind the keys instead.
  SessionDesktop(std::unique_ptr<Desktop> x11, const char* no_hotkeys)
      : x11_(std::move(x11)), no_hotkeys_(no_hotkeys) {}

  // The rectangle holding every monitor, and its pixels in `region` as a
  // 24-bit BMP (black where no monitor is; empty on failure).
  virtual Rect layout() = 0;
  virtual BmpImage capture(Rect region) = 0;

  // Opens the input devices, where the user may read them, on a screen
  // of `layout`.
  void openDevices(Rect layout) {
    evdev::InputDevices::OpenResult devices = evdev::InputDevices::Open(layout);
    devices_ = std::move(devices.devices);
    devices_error_ = devices.error;
    // Only a change from here on says the user moved the pointer.
    if (x11_) x11_pointer_ = x11_->cursorPos();
    if (devices_) devices_pointer_ = devices_->pointer();
  }

  // Wayland tells no client where the pointer is. XWayland knows it while
  // it is over an X window, and the input devices tell how the user moved
  // it: where either saw it move last since the last call; nothing when
  // neither did.
  std::optional<Point> pointerMoved() {
    std::lock_guard lock(mutex_);
    std::optional<Point> moved;
    if (x11_) {
      if (Point seen = x11_->cursorPos(); seen != x11_pointer_) {
        x11_pointer_ = seen;
        moved = seen;
        if (devices_) devices_->setPointer(seen), devices_pointer_ = seen;
      }
    }
    if (devices_) {
      if (Point seen = devices_->pointer(); seen != devices_pointer_) devices_pointer_ = seen, moved = seen;
    }
    return moved;
  }
  // Tells the input devices where the desktop put the pointer.
  void pointerPut(Point at) {
    std::lock_guard lock(mutex_);
    if (devices_) devices_->setPointer(at), devices_pointer_ = at;
  }

  std::unique_ptr<Desktop> x11_;  // XWayland; nothing when the session runs none

 private:
  const char* no_hotkeys_;
  std::mutex mutex_;
  std::string clipboard_;  // without XWayland: kept inside the process
  std::unique_ptr<evdev::InputDevices> devices_;  // nothing where the devices cannot be read
  std::string devices_error_;
  Point x11_pointer_{-1, -1};
  Point devices_pointer_{-1, -1};
};

}  // namespace quillon::platform::wayland
