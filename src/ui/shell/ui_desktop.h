#pragma once

#include "platform/desktop.h"

namespace quillon::ui {

// The desktop as the GUI uses it: every call goes to the real desktop,
// except that a wait on the user-interface thread keeps the windows
// processing their events.
class UiDesktop : public platform::Desktop {
 public:
  explicit UiDesktop(platform::Desktop& inner) : inner_(inner) {}

  platform::Point cursorPos() override { return inner_.cursorPos(); }
  void setCursorPos(int32_t x, int32_t y) override { inner_.setCursorPos(x, y); }
  platform::Size screenSize() override { return inner_.screenSize(); }
  void mouseEvent(uint32_t flags, int32_t data) override { inner_.mouseEvent(flags, data); }
  void keyEvent(int32_t vk, bool up) override { inner_.keyEvent(vk, up); }
  int32_t keyState(int32_t vk) override { return inner_.keyState(vk); }
  void typeUnicode(char32_t codepoint) override { inner_.typeUnicode(codepoint); }
  void prepareTyping(std::u32string_view characters) override { inner_.prepareTyping(characters); }
  bool isWindow(platform::WindowHandle w) override { return inner_.isWindow(w); }
  std::optional<platform::Rect> windowRect(platform::WindowHandle w) override { return inner_.windowRect(w); }
  platform::Point clientToScreen(platform::WindowHandle w, platform::Point p) override {
    return inner_.clientToScreen(w, p);
  }
  platform::WindowHandle windowFromPoint(platform::Point p) override { return inner_.windowFromPoint(p); }
  std::string windowText(platform::WindowHandle w) override { return inner_.windowText(w); }
  std::string className(platform::WindowHandle w) override { return inner_.className(w); }
  platform::WindowHandle desktopWindow() override { return inner_.desktopWindow(); }
  platform::BmpImage captureScreen() override { return inner_.captureScreen(); }
  void prepareCapture() override { inner_.prepareCapture(); }
  platform::BmpImage captureWindow(platform::WindowHandle w) override { return inner_.captureWindow(w); }
  platform::BmpImage screenCaptureFallback(int32_t width, int32_t height, int bits) override {
    return inner_.screenCaptureFallback(width, height, bits);
  }
  platform::BmpImage windowCaptureFallback(platform::WindowHandle w) override {
    return inner_.windowCaptureFallback(w);
  }
  void postMessage(platform::WindowHandle w, uint32_t message, uint64_t wparam, int64_t lparam) override {
    inner_.postMessage(w, message, wparam, lparam);
  }
  bool registerHotkey(int id, int32_t vk, std::function<void(int)> fired) override {
    return inner_.registerHotkey(id, vk, std::move(fired));
  }
  std::string tapRefusal() override { return inner_.tapRefusal(); }
  std::string hotkeyRefusal() override { return inner_.hotkeyRefusal(); }
  std::string backgroundRefusal(platform::WindowHandle w) override { return inner_.backgroundRefusal(w); }
  std::vector<platform::WindowHandle> listedWindows() override { return inner_.listedWindows(); }
  void pumpingWait(int ms) override;
  std::string clipboardText() override { return inner_.clipboardText(); }
  void setClipboardText(std::string_view text) override { inner_.setClipboardText(text); }
  bool connected() override { return inner_.connected(); }
  std::unique_ptr<platform::InputTap> tapInput(std::function<void(const platform::TappedInput&)> sink) override {
    return inner_.tapInput(std::move(sink));
  }

 private:
  platform::Desktop& inner_;
};

}  // namespace quillon::ui
