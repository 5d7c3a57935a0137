#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_connection.h"

namespace quillon::platform::x11 {

// The keysym a Windows virtual-key code stands for; NoSymbol for none.
KeySym VirtualKeyToKeysym(int32_t vk);

// The keysym that types a character: Return, Tab and BackSpace for CR/LF,
// tab and backspace, the Latin-1 keysym where there is one, the Unicode
// keysym otherwise; NoSymbol for other control characters.
KeySym CharacterToKeysym(char32_t codepoint);

// Finds the key that produces a keysym in the keyboard layout, and binds
// the keysyms the layout lacks to spare keycodes (the ones the layout
// leaves empty): two characters to a key, one plain and one with Shift,
// or one character with both its cases.
//
// A program looks a key event up in the keymap of the moment it reads the
// event, and a busy program reads late. So a key that was sent meaning one
// keysym means it until it has rested long enough for every program to
// have read it (quietTime(): generous, longer on a busy machine); only then
// may it be bound to another keysym or given back. Hence:
// - a text told beforehand (prepare()) has every keysym it needs bound
//   before its first key when the spare keys hold them all;
// - when they do not, the keys needed soonest are bound in batches, on the
//   least recently used keys, waiting for those to rest when they must;
// - bindings stay after a text, for the texts that follow, and are given
//   back once the keys have rested a while (restoreIdle(), called by the
//   desktop's keeper), and when the keyboard goes.
class Keyboard {
 public:
  using Clock = std::chrono::steady_clock;
  // Waits `duration`; the desktop lets its other calls through meanwhile.
  using Rest = std::function<void(Clock::duration duration)>;

  // `changed` is called after every change of the keymap.
  Keyboard(const Connection& connection, Rest rest, std::function<void()> changed);
  // Gives the bound keys back, once they have rested; at once when the
  // server has gone.
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  struct Placement {
    KeyCode code;
    bool shift;  // the keysym sits on the key's shifted level
  };
  // Where the keysym sits, binding a spare keycode if need be. Nothing when
  // the layout lacks it and no spare keycode can take it. `typed`: a
  // character typed with Shift where its placement says so, rather than a
  // key pressed on its own (which always gets a plain level).
  std::optional<Placement> place(KeySym keysym, bool typed = false);
  // Told the keysyms of a text in the order they will be typed (a keysym
  // repeated in a row may be told once): the layout is read once for the
  // whole text, and the keysyms it lacks are bound ahead. A stroke that is
  // not the text's next keysym (nor a later one) ends the plan: from then
  // on each stroke reads the layout and binds alone.
  void prepare(std::vector<KeySym> keysyms);
  // Tells that a key event went out with `code`; `down`: the key is held
  // in the server now (pressed through XTest and not yet released).
  void noteStroke(KeyCode code, bool down);
  // When the bound keys will have rested long enough to be given back;
  // nothing when no key is bound.
  std::optional<Clock::time_point> restoreDue() const;
  // Gives the bound keys back when restoreDue() has come.
  void restoreIdle();
  // The layout's Shift key, which reaches a key's shifted level.
  std::optional<KeyCode> shiftKey() const;

 private:
  struct SpareKey {
    KeyCode code = 0;
    KeySym held[2] = {NoSymbol, NoSymbol};  // what we bound on its plain and shifted level
    bool whole = false;                     // one keysym with its two cases, or the same on both
    Clock::time_point used{};               // the last key event sent with it
    Clock::time_point changed{};            // the last binding
    bool down = false;
    bool foreign = false;  // another program put keysyms on it
  };
  static bool Bound(const SpareKey& key) {
    return !key.foreign && (key.held[0] != NoSymbol || key.held[1] != NoSymbol);
  }
  // A keysym to bind: on one level of a spare key, or on a key of its own
  // with `upper` on the shifted level (a letter with its two cases, a
  // keypad key, a key pressed on its own).
  struct Binding {
    KeySym keysym;
    KeySym upper;
    bool whole;
  };
  // A spare key's levels after a batch of bindings.
  struct Change {
    SpareKey* key;
    KeySym row[2];
    bool whole;
  };
  struct Batch {
    std::vector<Change> changes;
    std::optional<size_t> urgent;  // the change that binds what is needed first
  };

  std::vector<KeySym> readKeymap();
  // Finds the layout's keysyms, and which spare keys still hold ours.
  void index(const std::vector<KeySym>& map);
  void load();
  std::optional<Placement> lookup(KeySym keysym, bool typed) const;
  Binding binding(KeySym keysym, bool typed) const;
  bool holds(const SpareKey& key, const Binding& binding) const;
  // What the plan needs bound from position `at`, in the order it needs
  // it, `first` first, as much as the spare keys hold.
  std::vector<Binding> needed(const Binding& first, std::optional<size_t> at) const;
  // Binds what `needs` asks in one change of the keymap, on keys that have
  // rested: waits for them when the first keysym needed has no such key.
  void bind(const std::vector<Binding>& needs);
  // Which spare keys take the bindings missing, least recently used first.
  Batch assign(const std::vector<Binding>& needs);
  void apply(const std::vector<Change>& changes);
  // Gives back every bound key; waits for them to rest first if `patient`.
  void restoreAll(bool patient);
  // How long a key rests after its last use before it may mean something
  // else.
  Clock::duration quietTime() const;
  // The plan's position of the keysym about to be typed; nothing, and no
  // plan any more, when the plan does not hold it.
  std::optional<size_t> follow(KeySym keysym);

  const Connection& connection_;
  Display* display_;
  Rest rest_;
  std::function<void()> changed_;
  int min_code_ = 8, max_code_ = 255, per_code_ = 1;
  int levels_ = 1;  // levels of a spare key in use: 2 when there is a shifted level and a Shift key
  std::unordered_map<KeySym, Placement> layout_;  // keysyms on the layout's own keys
  std::vector<SpareKey> spare_;
  std::vector<KeySym> plan_;  // the text being typed, as keysyms
  size_t planned_ = 0;        // the plan's next position
  Clock::time_point last_change_;
  Clock::time_point last_stroke_;
  // The slowest recent answer to a keymap read: a busy server or CPU.
  Clock::duration slowest_answer_{};
  Clock::time_point slowest_answer_at_;
};

}  // namespace quillon::platform::x11
