#pragma once

#include <cstdint>

namespace quillon::platform {

// The Linux key code (KEY_A, KEY_LEFTCTRL ...) of the key a Windows
// virtual-key code names; 0 for a code no key has.
uint16_t VirtualKeyToLinuxKey(int32_t vk);

}  // namespace quillon::platform
