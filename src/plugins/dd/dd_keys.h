#pragma once

#include <cstdint>

#include "platform/linux_keys.h"

namespace quillon::plugins {

using platform::VirtualKeyToLinuxKey;

// The DD device's own key codes are the Linux key codes plus this base.
// They lie above every virtual-key code, so the device's key call can
// tell the two apart and take either: the rows that press or release a key
// hand it a virtual-key code, a key click the code DD_todc made of it.
inline constexpr int32_t kDdKeyBase = 1000;

}  // namespace quillon::plugins
