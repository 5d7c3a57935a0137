#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bmp_format.h"
#include "platform/virtual_keys.h"

namespace quillon::platform {

// A window handle. X window ids fit in 32 bits.
using WindowHandle = int32_t;

// No window: nothing bound, nothing picked. Never a real window.
inline constexpr WindowHandle kNoWindow = -1;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const Rect&) const = default;
};

// mouseEvent flags, with the values of the Windows mouse_event call.
enum MouseFlag : uint32_t {
  kMouseMove = 0x0001,
  kMouseLeftDown = 0x0002,
  kMouseLeftUp = 0x0004,
  kMouseRightDown = 0x0008,
  kMouseRightUp = 0x0010,
  kMouseMiddleDown = 0x0020,
  kMouseMiddleUp = 0x0040,
  kMouseWheel = 0x0800,
  kMouseAbsolute = 0x8000,
};

// Window messages posted to a bound window, with their Windows numbers.
enum WindowMessage : uint32_t {
  kWmContextMenu = 0x007B,
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmSysKeyDown = 0x0104,
  kWmSysKeyUp = 0x0105,
  kWmMouseMove = 0x0200,
  kWmLButtonDown = 0x0201,
  kWmLButtonUp = 0x0202,
  kWmLButtonDblClk = 0x0203,
  kWmRButtonDown = 0x0204,
  kWmRButtonUp = 0x0205,
  kWmRButtonDblClk = 0x0206,
  kWmMButtonDown = 0x0207,
  kWmMButtonUp = 0x0208,
  kWmMButtonDblClk = 0x0209,
  kWmMouseWheel = 0x020A,
};

// One thing the user did with the mouse or the keyboard, seen without
// taking the input from anyone.
struct TappedInput {
  enum class Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion };
  Kind kind = Kind::Motion;
  uint32_t time = 0;        // the server's clock, in milliseconds
  Point at;                 // where the pointer stands on the screen
  int32_t button = 0;       // 1 left, 2 middle, 3 right, 4 and 5 the wheel up and down
  VirtualKey vk = 0;        // the key; 0 when it has no virtual-key code
  std::string text;         // what the key types with the modifiers held (UTF-8); empty for none
  uint32_t modifiers = 0;   // kShift | kControl | kAlt held when it happened

  static constexpr uint32_t kShift = 1, kControl = 2, kAlt = 4;
};

// Watches the input while it lives; ends when destroyed.
class InputTap {
 public:
  virtual ~InputTap() = default;
};

// The one seam between the program and the windowing system. Its words are
// those of the Windows services the program was first written against, so
// the exact call sequences can be checked on a recording desktop; each
// backend turns them into its own system's calls. Every call may come from
// any thread and fails quietly: a window may close between any two calls.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Cursor and screen.
  virtual Point cursorPos() = 0;
  virtual void setCursorPos(int32_t x, int32_t y) = 0;
  virtual Size screenSize() = 0;

  // Synthesised input, as if from the devices. `vk` is a Windows virtual-key
  // code. keyState gives bit 0 for a toggled key (Caps Lock on) and bit 15
  // for a key held down, as GetKeyState does.
  virtual void mouseEvent(uint32_t flags, int32_t data) = 0;
  virtual void keyEvent(VirtualKey vk, bool up) = 0;
  virtual int32_t keyState(VirtualKey vk) = 0;
  // Types one character, whatever the keyboard layout.
  virtual void typeUnicode(char32_t codepoint) = 0;
  // Told the characters a text is about to type with typeUnicode, in the
  // order it types them (a character repeated in a row told once), so that the keyboard is made ready for them with
  // as few changes as it can (looking ahead) and before the keys that need
  // them.
  virtual void prepareTyping(std::u32string_view /*characters*/) {}

  // Windows.
  virtual bool isWindow(WindowHandle window) = 0;
  // The outer rectangle, window-manager frame included, in screen pixels.
  virtual std::optional<Rect> windowRect(WindowHandle window) = 0;
  virtual Point clientToScreen(WindowHandle window, Point point) = 0;
  virtual WindowHandle windowFromPoint(Point point) = 0;
  virtual std::string windowText(WindowHandle window) = 0;
  virtual std::string className(WindowHandle window) = 0;
  virtual WindowHandle desktopWindow() = 0;
  // The top-level windows the desktop can name, where it can list them
  // (a Wayland compositor's windows, by title and app id); empty otherwise.
  virtual std::vector<WindowHandle> listedWindows() { return {}; }

  // Captures, as complete 24-bit bottom-up BMP files; empty on failure.
  // The whole screen; the outer rectangle of a window as the screen shows
  // it (covered parts show what covers them, parts off the screen are
  // black), with the window's outer corner as (0, 0).
  virtual BmpImage captureScreen() = 0;
  // Readies the memory a whole-screen capture works in (on both sides of
  // the connection), so that the first capture of the process costs what
  // the ones after it do. For a thread of its own before a run starts.
  virtual void prepareCapture() {}
  virtual BmpImage captureWindow(WindowHandle window) = 0;
  // The second ways, for when those fail: the top-left width x height of
  // the screen read another way, at `bits` per pixel (0 means 24); a
  // window's own pixels, even where it is covered, at the depth of the
  // display (32 bits per pixel on true-colour displays).
  virtual BmpImage screenCaptureFallback(int32_t width, int32_t height, int bits) = 0;
  virtual BmpImage windowCaptureFallback(WindowHandle window) = 0;

  // Sends one window message to a window, without waiting for it.
  virtual void postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) = 0;

  // Waits `ms` milliseconds; on the user-interface thread the windows keep
  // processing their events meanwhile. 0 or less returns at once (after one
  // round of pending events on the user-interface thread).
  virtual void pumpingWait(int ms) = 0;

  // A system-wide hotkey: `vk` without modifiers (Caps Lock and Num Lock
  // states aside). `fired` is called with `id` on a thread of the
  // desktop's own whenever the key is pressed. False when another program
  // holds the key already.
  virtual bool registerHotkey(int id, VirtualKey vk, std::function<void(int id)> fired) = 0;

  // Why this desktop cannot take global keys at all (a Wayland session,
  // where no program may grab keys), for the user; empty when it can try.
  virtual std::string hotkeyRefusal() { return {}; }
  // Why `window` cannot receive posted input or be captured on its own (a
  // native Wayland window takes no input from other programs), for the
  // user; empty when it can.
  virtual std::string backgroundRefusal(WindowHandle /*window*/) { return {}; }

  // The system clipboard as text; the empty text when it holds none.
  virtual std::string clipboardText() = 0;
  virtual void setClipboardText(std::string_view text) = 0;
  // Waits up to `milliseconds` until another program (the compositor,
  // which does so as soon as it learns of a new owner) has asked what the
  // text put on the clipboard last is offered as; false when none did in
  // time, or the desktop cannot tell.
  virtual bool clipboardAsked(int /*milliseconds*/) { return false; }

  // False once the windowing system went away for good (the X server
  // ended): every call above then does nothing. Cheap, any thread.
  virtual bool connected() { return true; }

  // Hands every key, button and pointer move of the user's devices to
  // `sink`, on a thread of the desktop's own, until the tap is destroyed;
  // nobody's input is taken. Nothing when the desktop cannot watch.
  virtual std::unique_ptr<InputTap> tapInput(std::function<void(const TappedInput&)> /*sink*/) { return nullptr; }
  // Why tapInput gives nothing, for the user.
  virtual std::string tapRefusal() { return "X 服务器没有 RECORD 扩展"; }
};

}  // namespace quillon::platform
