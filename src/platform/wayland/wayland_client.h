#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace quillon::platform::wayland {

// Native Wayland windows get handles of their own, apart from X window ids
// (which use 29 bits): this bit set, and a number counting up.
inline constexpr WindowHandle kNativeWindowBit = 0x40000000;
constexpr bool IsNativeWindow(WindowHandle window) { return window > 0 && (window & kNativeWindowBit); }

// A connection to a Wayland compositor with the wlroots protocols: captures
// of the outputs (screencopy), a virtual pointer and keyboard, and the list
// of windows (foreign-toplevel). Coordinates are the compositor's layout.
// Every call may come from any thread; a thread of its own reads the
// compositor's events. Wayland's names stay inside.
class Client {
 public:
  // Nothing, with the reason in `why_not`, when no compositor answers or it
  // offers none of the protocols.
  static std::unique_ptr<Client> Open(const char* display_name, std::string* why_not);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool alive();
  // What the compositor offers.
  bool canCapture();
  bool canPoint();
  bool canType();
  bool listsWindows();

  // The rectangle holding every output.
  Rect layout();
  // The layout's pixels in `region` as a 24-bit bottom-up BMP, black where
  // no output is; empty when the compositor could not copy.
  BmpImage capture(Rect region);

  // The pointer, in layout coordinates; where this connection put it last
  // (a Wayland client cannot read where the user's pointer is).
  Point pointer();
  // Where the pointer is known to be now, moved by someone else.
  void setPointer(Point at);
  void moveTo(Point at);
  void moveBy(int32_t dx, int32_t dy);
  // Linux button codes (BTN_LEFT ...).
  void button(uint32_t code, bool down);
  // Wheel notches: positive away from the user (up), as Windows counts.
  void wheel(int32_t notches);

  // Linux key codes (KEY_A ...), as the layout places them.
  void key(uint32_t code, bool down);
  // Whether Caps Lock is on, as far as this connection's own keys set it.
  bool capsLock();
  void typeCharacter(char32_t codepoint);
  void prepareTyping(std::u32string_view characters);

  struct Window {
    WindowHandle handle = kNoWindow;
    std::string title;
    std::string app_id;
    bool activated = false;
  };
  std::vector<Window> windows();
  std::optional<Window> window(WindowHandle handle);
  bool activate(WindowHandle handle);

  // What the connection holds; opaque outside its file.
  struct State;

 private:
  explicit Client(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillon::platform::wayland
