#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Reads the SendKeys syntax: "+", "^" and "%" hold Shift, Ctrl and Alt
// around the next key or the next group in parentheses; "~" is Enter;
// braces name a key ({ENTER}, {TAB}, {F5} ...), escape a character ({+},
// {{}, {}}) and repeat it ({LEFT 3}, {x 10}). Any other character stands for
// itself; CR LF, CR and LF are Enter and a tab is Tab. A brace that opens
// nothing known is typed as it stands, so no text is lost.
std::vector<SendKeysStep> ParseSendKeys(std::string_view text);

// The key and Shift state that type a character on a US keyboard, for
// characters pressed together with modifiers ("^c" is Ctrl+C) and for
// typing through keys alone; nothing for a character without such a key.
std::optional<KeyStroke> UsKeyFor(char32_t c);

// Plays the steps: characters without modifiers are typed as themselves,
// keys and modified characters are pressed with the modifiers held.
void PlaySendKeys(const std::vector<SendKeysStep>& steps, platform::Desktop& desktop);

}  // namespace quillon::input
