#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillon::platform {

// A desktop for tests. Like a real one it keeps state (a cursor, a screen
// size, a table of windows, the keys held and Caps Lock), and it logs every
// call that acts, with the time it came, so a test reads like the sequence
// it expects:
//   "setCursorPos 105,97", "mouseEvent 0x2 0", "keyEvent 65 down",
//   "typeUnicode U+4F60", "post 7 0x201 0x1 0x14000a", "wait 25",
//   "clipboard text".
class FakeDesktop : public Desktop {
 public:
  static constexpr WindowHandle kDesktopWindow = 1;

  struct Window {
    Rect frame;          // outer rectangle in screen pixels
    Point client_origin; // screen position of the client area's corner
    std::string text;
    std::string class_name;
    BmpImage own_pixels; // what windowCaptureFallback gives
  };

  struct Call {
    std::chrono::steady_clock::time_point at;
    std::string what;
  };

  // Whether pumpingWait really waits; off, it only logs.
  bool real_waits = true;

  void addWindow(WindowHandle handle, Window window = {});
  void closeWindow(WindowHandle handle);
  void setScreenSize(Size size);
  void setCapsLock(bool on);
  // What captureScreen gives (and the window captures cut from it); empty
  // makes the first capture ways fail.
  void setScreenImage(BmpImage image);
  void setScreenFallbackImage(BmpImage image);

  Point cursorPos() override;
  void setCursorPos(int32_t x, int32_t y) override;
  Size screenSize() override;
  void mouseEvent(uint32_t flags, int32_t data) override;
  void keyEvent(int32_t vk, bool up) override;
  int32_t keyState(int32_t vk) override;
  void typeUnicode(char32_t codepoint) override;
  bool isWindow(WindowHandle window) override;
  std::optional<Rect> windowRect(WindowHandle window) override;
  Point clientToScreen(WindowHandle window, Point point) override;
  WindowHandle windowFromPoint(Point point) override;
  std::string windowText(WindowHandle window) override;
  std::string className(WindowHandle window) override;
  WindowHandle desktopWindow() override { return kDesktopWindow; }
  BmpImage captureScreen() override;
  BmpImage captureWindow(WindowHandle window) override;
  BmpImage screenCaptureFallback(int32_t width, int32_t height, int bits) override;
  BmpImage windowCaptureFallback(WindowHandle window) override;
  void postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) override;
  bool registerHotkey(int id, int32_t vk, std::function<void(int)> fired) override;
  // Keys that registerHotkey refuses, as if another program held them.
  std::set<int32_t> taken_hotkeys;
  // Presses a registered hotkey; false when none has this key.
  bool pressHotkey(int32_t vk);
  void pumpingWait(int ms) override;
  std::string clipboardText() override;
  void setClipboardText(std::string_view text) override;

  std::vector<Call> calls() const;
  // The logged calls' texts, optionally only those that start with `prefix`.
  std::vector<std::string> log(std::string_view prefix = {}) const;
  void clearLog();

 private:
  void record(std::string what);

  mutable std::mutex mutex_;
  Point cursor_;
  Size screen_{1920, 1080};
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> z_order_;  // bottom to top
  std::set<int32_t> held_;
  bool caps_lock_ = false;
  std::string clipboard_;
  BmpImage screen_image_;
  BmpImage screen_fallback_image_;
  std::vector<Call> calls_;
  std::map<int32_t, std::pair<int, std::function<void(int)>>> hotkeys_;
};

}  // namespace quillon::platform
