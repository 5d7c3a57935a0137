#include "platform/session_desktop.h"

#include <algorithm>
#include <cstdlib>

#include "core/project/program_folder.h"
#include "core/project/settings.h"
#include "platform/null/null_desktop.h"
#include "platform/portal/portal_desktop.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/x11_desktop.h"

namespace quillon::platform {
namespace {

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Asks the portals; nothing, with the reason in `why_not`, when they
// refused or are missing.
std::unique_ptr<Desktop> OpenPortal(const char* x_display, const PortalGrantStore* grants, std::string* why_not) {
  portal::DesktopOptions options;
  options.x11_display = x_display;
  if (grants && grants->load) options.restore_token = grants->load();
  if (const char* seconds = Environment("QUILLON_PORTAL_ANSWER_SECONDS")) {
    options.answer_seconds = std::max(1, std::atoi(seconds));
  }
  std::string token;
  std::unique_ptr<Desktop> desktop = portal::OpenDesktop(options, &token, why_not);
  // A grant the portal keeps replaces the one given, which it used up.
  if (desktop && grants && grants->save && token != options.restore_token) grants->save(token);
  return desktop;
}

}  // namespace

PortalGrantStore ProgramGrantStore() {
  auto settings = std::make_shared<GlobalSettings>(ProgramFolder());
  return {[settings] { return settings->portalGrant(); },
          [settings](const std::string& token) { settings->setPortalGrant(token); }};
}

SessionDesktop OpenSessionDesktop(std::string_view choice, const PortalGrantStore* grants) {
  if (choice.empty() && Environment("QUILLON_DESKTOP")) choice = Environment("QUILLON_DESKTOP");
  SessionDesktop opened;
  if (!choice.empty() && choice != "x11" && choice != "wayland" && choice != "portal") {
    opened.message = "未知的桌面类型「" + std::string(choice) + "」：可选 x11、wayland 或 portal";
    return opened;
  }
  const char* x_display = Environment("DISPLAY");
  if (choice == "portal") {
    std::string why_not;
    opened.desktop = OpenPortal(x_display, grants, &why_not);
    opened.kind = "portal";
    if (!opened.desktop) {
      opened.message = "桌面门户：" + why_not;
      opened.desktop = std::make_unique<NullDesktop>();
    } else if (!why_not.empty()) {
      opened.message = "桌面门户：" + why_not;
    }
    return opened;
  }
  bool wayland = choice == "wayland" || (choice.empty() && Environment("WAYLAND_DISPLAY"));
  if (wayland) {
    std::string why_not;
    opened.desktop = wayland::OpenDesktop(nullptr, x_display, &why_not);
    if (opened.desktop) {
      opened.kind = "wayland";
      if (!x_display) opened.message = "没有 XWayland（DISPLAY 未设置）：只能操作 Wayland 原生窗口，不能后台操作";
      return opened;
    }
    opened.message = "Wayland：" + why_not;
    if (choice == "wayland") return opened;
    // GNOME, KDE: the desktop portals.
    std::string portal_why_not;
    opened.desktop = OpenPortal(x_display, grants, &portal_why_not);
    if (opened.desktop) {
      opened.kind = "portal";
      opened.message = portal_why_not.empty() ? std::string() : "桌面门户：" + portal_why_not;
      return opened;
    }
    opened.message += "；桌面门户：" + portal_why_not;
    opened.message += "；改用 XWayland，只能看到和操作 X11 程序";
  }
  if (!x_display) return opened;  // no display at all: nothing to say but that
  opened.desktop = x11::OpenDesktop(x_display);
  if (opened.desktop) {
    opened.kind = "x11";
  } else {
    opened.message = "无法打开 X 显示 " + std::string(x_display);
  }
  return opened;
}

}  // namespace quillon::platform
