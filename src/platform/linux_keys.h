#pragma once

#include <cstdint>

#include "platform/virtual_keys.h"

namespace quillon::platform {

// The Linux key code (KEY_A, KEY_LEFTCTRL ...) of the key a Windows
// virtual-key code names; 0 for a code no key of a Linux keyboard has.
uint16_t VirtualKeyToLinuxKey(VirtualKey vk);

// The other way: the virtual-key code of a Linux key code, 0 for a key
// without one. Shift, Ctrl and Alt give their generic codes whichever side
// they are on, as the X11 backend reports them.
VirtualKey LinuxKeyToVirtualKey(uint16_t code);

}  // namespace quillon::platform
