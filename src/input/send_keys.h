#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/stop_check.h"
#include "input/key_tables.h"

namespace quillon::platform {
class Desktop;
}

namespace quillon::input {

// One step of a SendKeys text: a named key or a character, with the
// modifiers held around it.
struct SendKeysStep {
  enum Kind { kKey, kCharacter } kind;
  int32_t value;       // virtual-key code, or the character's code point
  uint32_t modifiers;  // kShift | kControl | kAlt
  bool operator==(const SendKeysStep&) const = default;

  static constexpr uint32_t kShift = 1, kControl = 2, kAlt = 4;
};

// A step and how many times in a row it is played.
struct SendKeysRun {
  SendKeysStep step;
  int32_t count;
};

// Reads the SendKeys syntax: "+", "^" and "%" hold Shift, Ctrl and Alt
// around the next key or the next group in parentheses; "~" is Enter;
// braces name a key ({ENTER}, {TAB}, {F5} ...), escape a character ({+},
// {{}, {}}) and repeat it ({LEFT 3}, {x 10}, at most 10000 times). Any other
// character stands for itself; CR LF, CR and LF are Enter and a tab is Tab.
// A brace that opens nothing known, and a parenthesis that the text does not
// close, are typed as they stand, so no text is lost.
//
// The steps come out one run at a time, in the order they are played: a
// text is read in time and memory of its own length, whatever its repeat
// counts add up to, so any text can be played as it is read.
// The text with each of `characters` in braces, so a SendKeys text types
// it as itself.
std::string BraceCharacters(std::string_view text, std::string_view characters);

class SendKeysReader {
 public:
  explicit SendKeysReader(std::string_view text);
  ~SendKeysReader();
  SendKeysReader(const SendKeysReader&) = delete;
  SendKeysReader& operator=(const SendKeysReader&) = delete;

  // The next run of steps; nothing once the text is done.
  std::optional<SendKeysRun> next();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The key and Shift state that type a character on a US keyboard, for
// characters pressed together with modifiers ("^c" is Ctrl+C) and for
// typing through keys alone; nothing for a character without such a key.
std::optional<KeyStroke> UsKeyFor(char32_t c);

// Plays a SendKeys text as it reads it: characters without modifiers are
// typed as themselves, keys and modified characters are pressed with the
// modifiers held. `stop` is asked before every stroke; once it says stop
// nothing more is typed. False when the text was stopped before its end.
bool PlaySendKeys(std::string_view text, platform::Desktop& desktop, const StopCheck& stop = {});

}  // namespace quillon::input
