#pragma once

#include <memory>

#include "platform/desktop.h"

namespace quillon::platform::x11 {

// The desktop of an X server: input through XTest, windows through the core
// protocol, window messages as sent events, the CLIPBOARD selection served
// while the process lives. Nothing when no X server answers at
// `display_name` ($DISPLAY when null).
std::unique_ptr<Desktop> OpenDesktop(const char* display_name = nullptr);

}  // namespace quillon::platform::x11
