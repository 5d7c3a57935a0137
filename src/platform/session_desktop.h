#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quillon::platform {

struct SessionDesktop {
  std::unique_ptr<Desktop> desktop;  // nothing when none could be opened
  std::string kind;                  // "wayland", "portal" or "x11"
  std::string message;               // for the user: why none, or what the choice leaves out;
                                     // empty when the session has no display at all
};

// Where the desktop portals' grant is kept from one start to the next.
struct PortalGrantStore {
  std::function<std::string()> load;
  std::function<void(const std::string&)> save;
};

// Opens the desktop of the session the program runs in. `choice` is "x11",
// "wayland", "portal" or empty; empty takes $QUILLON_DESKTOP, and without it
// the session's own: Wayland when $WAYLAND_DISPLAY names a compositor (X
// programs then go through its XWayland at $DISPLAY), X11 otherwise. A
// Wayland session whose compositor lacks the wlroots protocols asks the
// desktop portals (the user grants the screen and input once per start,
// or once for good where the portal keeps the grant in `grants`); without
// them it falls back to its XWayland, and says so. A forced portal the
// user refused gives a desktop where captures are empty and input does
// nothing, with the reason.
SessionDesktop OpenSessionDesktop(std::string_view choice, const PortalGrantStore* grants = nullptr);

// The grant kept in the program's global settings (脚本配置.ini in the
// program folder, section 桌面门户), read and written when asked.
PortalGrantStore ProgramGrantStore();

}  // namespace quillon::platform
