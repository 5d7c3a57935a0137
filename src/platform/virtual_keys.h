#pragma once

#include <cstdint>

namespace quillon::platform {

// A key as the scripts, the key tables and the Desktop seam name it: a
// Windows virtual-key code. Any code may travel (a key name the tables do
// not know gives 0, which is still sent); these are the ones the program's
// own code names.
using VirtualKey = int32_t;

inline constexpr VirtualKey kVkTab = 0x09;
inline constexpr VirtualKey kVkReturn = 0x0D;
inline constexpr VirtualKey kVkShift = 0x10;
inline constexpr VirtualKey kVkControl = 0x11;
inline constexpr VirtualKey kVkMenu = 0x12;  // Alt
inline constexpr VirtualKey kVkCapital = 0x14;
inline constexpr VirtualKey kVkF5 = 0x74;
inline constexpr VirtualKey kVkF6 = 0x75;
// The left and right forms of Shift, Ctrl and Alt, in that order.
inline constexpr VirtualKey kVkLeftShift = 0xA0;
inline constexpr VirtualKey kVkRightMenu = 0xA5;

// Shift, Ctrl, Alt (either side) and Caps Lock: keys that change what
// other keys do rather than act themselves.
constexpr bool IsModifierKey(VirtualKey vk) {
  return (vk >= kVkShift && vk <= kVkMenu) || (vk >= kVkLeftShift && vk <= kVkRightMenu) || vk == kVkCapital;
}

}  // namespace quillon::platform
