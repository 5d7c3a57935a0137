// quillon: the program with its windows.

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "control/control_bus.h"
#include "control/control_client.h"
#include "core/project/program_folder.h"
#include "platform/null/null_desktop.h"
#include "core/project/program_folder.h"
#include "platform/session_desktop.h"
#include "runner/session.h"
#include "ui/shell/accessible_names.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/ui_desktop.h"
#include "vision/bridge_loader.h"

int main(int argc, char** argv) {
  // "quillon ctl ...": a command to a running Quillon, no window.
  if (argc > 1 && std::string_view(argv[1]) == "ctl") return quillon::control::RunControlCommand(argc - 2, argv + 2);
  // In a Wayland session the windows stay on XWayland when there is one:
  // the capture overlay, the window picker and the placement of the windows
  // need screen coordinates, which native Wayland windows are not given.
  const char* x_display = std::getenv("DISPLAY");
  if (std::getenv("WAYLAND_DISPLAY") && x_display && *x_display && !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillon"));
  quillon::ui::InstallChineseTranslations(app);
  quillon::ui::AccessibleNamer namer;
  app.installEventFilter(&namer);

  // The desktop portals' grant, kept in the global settings.
  quillon::platform::PortalGrantStore grants = quillon::platform::ProgramGrantStore();
  quillon::platform::SessionDesktop opened = quillon::platform::OpenSessionDesktop("", &grants);
  if (!opened.desktop) {
    std::cerr << "quillon: " << (opened.message.empty() ? "没有显示服务器（DISPLAY 和 WAYLAND_DISPLAY 均未设置）" : opened.message)
              << "\n";
    return 1;
  }
  if (!opened.message.empty()) std::cerr << "quillon: " << opened.message << "\n";
  quillon::ui::UiDesktop desktop(*opened.desktop);
  quillon::ui::QtDialogs dialogs;
  quillon::Session session(desktop, dialogs, quillon::ProgramFolder());
  quillon::ui::MainWindow window(session);
  dialogs.setParent(&window);
  // On the session bus, when there is one: the control interface, and the
  // global keys held by the first instance for all.
  std::unique_ptr<quillon::control::ControlBus> bus = quillon::control::ControlBus::Join(session, window, true);
  if (bus) window.setControlBus(bus.get());
  // QUILLON_TRACE=1 writes the trace of every run to standard error.
  if (const char* trace = std::getenv("QUILLON_TRACE"); trace && *trace && std::string_view(trace) != "0") {
    window.setDefaultTrace(quillon::StderrTrace());
  }
  quillon::vision::SetBridgeReporter([&dialogs](const std::string& message) { dialogs.message("错误", message); });
  if (!window.startUp()) return 0;  // no project chosen
  window.show();
  return app.exec();
}
