#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quillon::platform {

struct SessionDesktop {
  std::unique_ptr<Desktop> desktop;  // nothing when none could be opened
  std::string kind;                  // "wayland" or "x11"
  std::string message;               // for the user: why none, or what the choice leaves out;
                                     // empty when the session has no display at all
};

// Opens the desktop of the session the program runs in. `choice` is "x11",
// "wayland" or empty; empty takes $QUILLON_DESKTOP, and without it the
// session's own: Wayland when $WAYLAND_DISPLAY names a compositor (X
// programs then go through its XWayland at $DISPLAY), X11 otherwise. A
// Wayland session whose compositor lacks the protocols falls back to its
// XWayland, and says so.
SessionDesktop OpenSessionDesktop(std::string_view choice);

}  // namespace quillon::platform
