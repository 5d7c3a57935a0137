#pragma once

#include <mutex>
#include <string>

#include "platform/desktop.h"

namespace quillon::platform {

// A desktop without a display: no windows, input that goes nowhere, a cursor
// position and a clipboard kept inside the process.
class NullDesktop : public Desktop {
 public:
  Point cursorPos() override;
  void setCursorPos(int32_t x, int32_t y) override;
  Size screenSize() override { return {}; }
  void mouseEvent(uint32_t, int32_t) override {}
  void keyEvent(int32_t, bool) override {}
  int32_t keyState(VirtualKey) override { return 0; }
  void typeUnicode(char32_t) override {}
  bool isWindow(WindowHandle) override { return false; }
  std::optional<Rect> windowRect(WindowHandle) override { return std::nullopt; }
  Point clientToScreen(WindowHandle, Point point) override { return point; }
  WindowHandle windowFromPoint(Point) override { return kNoWindow; }
  std::string windowText(WindowHandle) override { return {}; }
  std::string className(WindowHandle) override { return {}; }
  WindowHandle desktopWindow() override { return kNoWindow; }
  BmpImage captureScreen() override { return {}; }
  BmpImage captureWindow(WindowHandle) override { return {}; }
  BmpImage screenCaptureFallback(int32_t, int32_t, int) override { return {}; }
  BmpImage windowCaptureFallback(WindowHandle) override { return {}; }
  void postMessage(WindowHandle, uint32_t, uint64_t, int64_t) override {}
  bool registerHotkey(int, int32_t, std::function<void(int)>) override { return false; }
  void pumpingWait(int ms) override;
  std::string clipboardText() override;
  void setClipboardText(std::string_view text) override;

 private:
  std::mutex mutex_;
  Point cursor_;
  std::string clipboard_;
};

// A plain sleep of `ms` milliseconds (nothing for 0 or less).
void SleepMilliseconds(int ms);

}  // namespace quillon::platform
