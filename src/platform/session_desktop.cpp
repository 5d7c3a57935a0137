#include "platform/session_desktop.h"

#include <cstdlib>

#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/x11_desktop.h"

namespace quillon::platform {
namespace {

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

SessionDesktop OpenSessionDesktop(std::string_view choice) {
  if (choice.empty() && Environment("QUILLON_DESKTOP")) choice = Environment("QUILLON_DESKTOP");
  SessionDesktop opened;
  if (!choice.empty() && choice != "x11" && choice != "wayland") {
    opened.message = "未知的桌面类型「" + std::string(choice) + "」：可选 x11 或 wayland";
    return opened;
  }
  const char* x_display = Environment("DISPLAY");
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
