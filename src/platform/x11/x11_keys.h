#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <optional>
#include <vector>

#include "platform/x11/x11_connection.h"

namespace quillon::platform::x11 {

// The keysym a Windows virtual-key code stands for; NoSymbol for none.
KeySym VirtualKeyToKeysym(int32_t vk);

// The keysym that types a character: Return, Tab and BackSpace for CR/LF,
// tab and backspace, the Latin-1 keysym where there is one, the Unicode
// keysym otherwise; NoSymbol for other control characters.
KeySym CharacterToKeysym(char32_t codepoint);

// Finds the key that produces a keysym in the keyboard layout, and binds a
// spare keycode (one the layout leaves empty) to a keysym the layout lacks.
// Spare keycodes stay bound until they are needed for another keysym (so a
// text that repeats its characters changes the keymap once per character);
// the destructor gives them all back while the server is there.
class Keyboard {
 public:
  explicit Keyboard(const Connection& connection);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  struct Placement {
    KeyCode code;
    bool shift;  // the keysym sits on the key's shifted level
  };
  // Where the keysym sits, binding a spare keycode if need be. Nothing when
  // the layout lacks it and no spare keycode is left.
  std::optional<Placement> place(KeySym keysym);
  // Binds, all at once, the keysyms of a text that the layout lacks (as
  // many as there are spare keycodes), so that typing it changes nothing
  // more between its keys.
  void prepare(const std::vector<KeySym>& keysyms);
  // Tells when a key event was last sent.
  void noteStroke() { last_stroke_ = std::chrono::steady_clock::now(); }

 private:
  void load();
  std::optional<Placement> find(KeySym keysym) const;
  // Binds a keysym to the next spare keycode; `wait` keeps the distance
  // from the last change and the last key first.
  Placement bind(KeySym keysym, bool wait);

  const Connection& connection_;
  Display* display_;
  int min_code_ = 8, max_code_ = 255, per_code_ = 1;
  std::vector<KeySym> map_;
  std::vector<KeyCode> spare_;
  size_t next_spare_ = 0;
  std::set<KeyCode> bound_;
  std::chrono::steady_clock::time_point last_change_;
  std::chrono::steady_clock::time_point last_stroke_;
  static constexpr std::chrono::milliseconds kChangeDistance{40};
};

}  // namespace quillon::platform::x11
