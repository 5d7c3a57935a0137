#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_hotkeys.h"
#include "platform/x11/x11_keys.h"

namespace quillon::platform::x11 {

// The X11 desktop behind OpenDesktop(). Xlib's names stay inside the
// backend: only its files include this header.
class X11Desktop : public Desktop {
 public:
  // Nothing when no X server answers at `display_name` ($DISPLAY if null).
  static std::unique_ptr<X11Desktop> Open(const char* display_name = nullptr);
  ~X11Desktop() override;

  Point cursorPos() override;
  void setCursorPos(int32_t x, int32_t y) override;
  Size screenSize() override;
  void mouseEvent(uint32_t flags, int32_t data) override;
  void keyEvent(int32_t vk, bool up) override;
  int32_t keyState(int32_t vk) override;
  void typeUnicode(char32_t codepoint) override;
  void prepareTyping(std::u32string_view characters) override;
  bool isWindow(WindowHandle window) override;
  std::optional<Rect> windowRect(WindowHandle window) override;
  Point clientToScreen(WindowHandle window, Point point) override;
  WindowHandle windowFromPoint(Point point) override;
  std::string windowText(WindowHandle window) override;
  std::string className(WindowHandle window) override;
  WindowHandle desktopWindow() override;
  BmpImage captureScreen() override;
  void prepareCapture() override;
  BmpImage captureWindow(WindowHandle window) override;
  BmpImage screenCaptureFallback(int32_t width, int32_t height, int bits) override;
  BmpImage windowCaptureFallback(WindowHandle window) override;
  void postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) override;
  bool registerHotkey(int id, int32_t vk, std::function<void(int)> fired) override;
  void pumpingWait(int ms) override;
  std::string clipboardText() override;
  void setClipboardText(std::string_view text) override;
  bool clipboardAsked(int milliseconds) override;
  bool connected() override;
  std::unique_ptr<platform::InputTap> tapInput(std::function<void(const TappedInput&)> sink) override;

  Display* display() const { return connection_->display(); }

 private:
  X11Desktop(std::unique_ptr<Connection> connection, std::unique_ptr<Clipboard> clipboard, std::string display_name);
  void fakeButton(unsigned button, bool press);
  void fakeKey(KeyCode code, bool press);
  bool exists(Window window);
  // The window's ancestor that is a child of the root: the window
  // manager's frame when there is one. None when the window is gone.
  Window topLevel(Window window);
  void sendButton(Window window, Point at, unsigned button, bool press, unsigned state);
  void sendKey(Window window, int32_t vk, bool press);
  bool HasProperty(Window window, Atom property);
  // The window marked WM_STATE inside a window manager's frame; None.
  Window FindClient(Window frame, Atom wm_state);
  // Called with `mutex_` held, after the keyboard changed the keymap.
  void keymapChanged();
  // The keeper's thread: gives the keys bound for texts back once they
  // have rested.
  void keepKeys();

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Clipboard> clipboard_;
  std::recursive_mutex mutex_;  // one sequence of calls on the connection at a time
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Capturer> capturer_;
  std::string display_name_;
  std::unique_ptr<Hotkeys> hotkeys_;  // made on the first registration
  bool xtest_ = false;
  // Modifier keys posted down to each window and not yet posted up.
  std::map<WindowHandle, unsigned> posted_modifiers_;
  // The keeper, made when a key is first bound. It takes `mutex_` for its
  // calls and never while holding `keeper_mutex_`.
  std::mutex keeper_mutex_;
  std::condition_variable keeper_wake_;
  bool keeper_poked_ = false;
  bool keeper_stop_ = false;
  std::thread keeper_;
};

}  // namespace quillon::platform::x11
