#pragma once

#include <memory>
#include <string>

#include "platform/desktop.h"

namespace quillon::platform::wayland {

// What a native Wayland window answers to input posted to it.
inline constexpr const char* kNoBackgroundInput =
    "Wayland 原生窗口不能后台操作，请用前台模式或在 XWayland 下运行目标程序";

// The desktop of a Wayland session with the wlroots protocols: captures
// through screencopy, input through the virtual pointer and keyboard,
// native windows through foreign-toplevel. X programs of the session
// (XWayland, at `x11_display` when given) are windows as on X11, with
// posted input and their own pixels. Nothing, with the reason in `why_not`,
// when no compositor answers at `display_name` ($WAYLAND_DISPLAY when null)
// or it offers none of the protocols.
std::unique_ptr<Desktop> OpenDesktop(const char* display_name, const char* x11_display, std::string* why_not);

}  // namespace quillon::platform::wayland
