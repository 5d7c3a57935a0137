#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace quillon::platform::portal {

struct DesktopOptions {
  const char* x11_display = nullptr;      // the session's XWayland, for X programs
  const char* wayland_display = nullptr;  // for input where the portal gives none
  std::string restore_token;              // from an earlier grant
  int answer_seconds = 120;               // how long the user may take to answer
};

// The desktop of a Wayland session through the desktop portals: captures
// from the screen cast's PipeWire streams, input through the remote
// desktop's pointer and keyboard (or, where the portal offers no remote
// desktop, the wlroots virtual devices), X programs through XWayland as on
// X11. Nothing, with the reason for the user in `why_not`, when there is no
// portal or the user refused. `token` receives the grant's restore token
// (empty where the portal keeps none).
std::unique_ptr<Desktop> OpenDesktop(const DesktopOptions& options, std::string* token, std::string* why_not);

}  // namespace quillon::platform::portal
