#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual_keys.h"

namespace quillon::input {

using platform::kVkCapital;
using platform::kVkControl;
using platform::kVkMenu;
using platform::kVkReturn;
using platform::kVkShift;
using platform::kVkTab;

// Key display name ("A键", "回车键", "Ctrl键" ...) to virtual-key code; 0 for
// a name the table does not hold.
int32_t KeyNameToCode(std::string_view name);

// Virtual-key code to key display name; empty for a code without one. Two
// names this table gives, "Break" and "Caps Lock键", are not known to
// KeyNameToCode ("break键" is matched exactly, "capsLock键" has no space).
// Both tables stay as they are because stored scripts hold these names.
std::string KeyCodeToName(int32_t code);

// Symbols typed with Shift on a digit key: "!" 49 ... ")" 48 ("*" is not
// among them).
bool ShiftedSymbolContains(std::string_view character);
int32_t ShiftedSymbolLookup(std::string_view character);

struct KeyStroke {
  int32_t code;
  bool shift;
  bool operator==(const KeyStroke&) const = default;
};

// The characters of a GB18030 text as the per-character typing cuts them:
// a byte from 0x81 up starts a two-byte character with the byte after it,
// CR LF is one character, every other byte is one.
std::vector<std::string_view> CutTypingCharacters(std::string_view gb);
// The same one character at a time: the character at gb[i], moving i past
// it. For texts of any length.
std::string_view NextTypingCharacter(std::string_view gb, size_t& i);

// The stroke that types one character (as cut above) in normal mode; none
// for spaces, most punctuation, CR LF, tabs and two-byte characters.
std::optional<KeyStroke> NormalTypingStroke(std::string_view character, bool caps_lock);

// The stroke the Dm plugin types for one byte (nothing for a space). Bytes
// of two-byte characters come out as their negative codes.
std::optional<KeyStroke> DmTypingStroke(char byte);

}  // namespace quillon::input
