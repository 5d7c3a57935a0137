#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::input {

// Windows virtual-key codes used by the input code.
inline constexpr int32_t kVkShift = 16;
inline constexpr int32_t kVkControl = 17;
inline constexpr int32_t kVkMenu = 18;  // Alt
inline constexpr int32_t kVkCapital = 20;
inline constexpr int32_t kVkTab = 9;
inline constexpr int32_t kVkReturn = 13;

// Key display name ("A键", "回车键", "Ctrl键" ...) to virtual-key code; 0 for
// a name the table does not hold.
int32_t KeyNameToCode(std::string_view name);

// Virtual-key code to key display name; empty for a code without one. Two
// names this table gives, "Break" and "Caps Lock键", are not known to
// KeyNameToCode ("break键" is matched exactly, "capsLock键" has no space).
// Both tables stay as they are because stored scripts hold these names.
std::string KeyCodeToName(int32_t code);

// Mouse button and action names: "左键" 1, "右键" 2, "中键" 3; "单击" 1,
// "双击" 2, "按下" 3, "放开" 4. Any other text gives 0, which the
// background mouse action treats like 1.
int32_t MouseNameMap(std::string_view name);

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
