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
// Spare keycodes stay bound until they are needed for another keysym; the
// destructor gives them all back while the server is there.
//
// Every change of the keymap costs a pause (clients must have read the
// keys sent before it), so a text told beforehand is typed with as few
// changes as can be: when a character needs a spare keycode, all spare
// keycodes are bound at once to the characters the text needs next, those
// needed soonest kept, and one pause serves them all.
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
  // the layout lacks it and no spare keycode is left. `typed`: a character
  // of the text told to prepare(), rather than a key of its own.
  std::optional<Placement> place(KeySym keysym, bool typed = false);
  // Told the keysyms of a text in the order they will be typed (a keysym
  // repeated in a row may be told once): the layout
  // is read once for the whole text, and the keys it lacks are bound in
  // batches by looking ahead. A stroke that is not the text's next keysym
  // (nor a later one) ends the plan: from then on each stroke reads the
  // layout and binds alone.
  void prepare(std::vector<KeySym> keysyms);
  // Tells when a key event was last sent.
  void noteStroke() { last_stroke_ = std::chrono::steady_clock::now(); }

 private:
  void load();
  std::optional<Placement> find(KeySym keysym) const;
  // Keeps the distance from the last change and the last key.
  void pause();
  // Puts a keysym on a spare keycode (its lower case on the plain level,
  // its upper case on the shifted one); the caller pauses first.
  void bind(KeyCode code, KeySym keysym);
  Placement placementOn(KeyCode code, KeySym keysym) const;
  // Binds the keysyms the plan needs next from position `at`, the one there
  // first, on all spare keycodes, with one pause; nothing when there are
  // no spare keycodes.
  std::optional<Placement> bindAhead(size_t at);
  // The plan's position of the keysym about to be typed; nothing, and no
  // plan any more, when the plan does not hold it.
  std::optional<size_t> follow(KeySym keysym);

  const Connection& connection_;
  Display* display_;
  int min_code_ = 8, max_code_ = 255, per_code_ = 1;
  std::vector<KeySym> map_;
  std::vector<KeyCode> spare_;
  size_t next_spare_ = 0;
  std::set<KeyCode> bound_;
  std::vector<KeySym> plan_;  // the text being typed, as keysyms
  size_t planned_ = 0;        // the plan's next position
  std::chrono::steady_clock::time_point last_change_;
  std::chrono::steady_clock::time_point last_stroke_;
  static constexpr std::chrono::milliseconds kChangeDistance{40};
};

}  // namespace quillon::platform::x11
