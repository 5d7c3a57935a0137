// The windows on a screen smaller than the program's design (a scale factor
// of 2 leaves 640 x 512 of the 1280 x 1024 display): every window and its
// menus stay on the screen.

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "core/project/script_file.h"
#include "core/text/ini_file.h"
#include "platform/fake/fake_desktop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/gui_tests.h"
#include "support/xvfb.h"
#include "ui/editor/editor_host.h"
#include "ui/shell/main_window.h"

using namespace quillon;

class ScreenFitTest : public QObject {
  Q_OBJECT

 private slots:
  void windowsFitASmallScreen() {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.width() < 800 && area.height() < 600);
    testing::TempFolder home, project;
    SaveScriptFile(std::vector<ScriptRow>{}, project.path() / "脚本.edb");
    IniFile settings(home.path() / "脚本配置.ini");
    settings.write("路径", "脚本目录", project.path().string());
    settings.write("窗口设置", "宽", "1000");
    settings.write("窗口设置", "高", "900");
    platform::FakeDesktop desktop;
    testing::ScriptedDialogs dialogs;
    Session session(desktop, dialogs, home.path());
    ui::MainWindow window(session);
    QVERIFY(window.startUp());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(area.contains(window.frameGeometry()), qPrintable(QString("%1,%2 %3x%4").arg(window.x()).arg(window.y())
                                                                     .arg(window.width()).arg(window.height())));
    QVERIFY(area.contains(window.menuBar()->mapToGlobal(QPoint(0, 0))));
    window.resize(300, 200);  // made smaller than it may be: it grows back to the screen's room
    QTRY_COMPARE(window.size(), area.size().boundedTo(QSize(800, 600)));
    window.openEditor();
    QVERIFY(window.editor());
    QVERIFY(area.contains(window.editor()->frameGeometry()));
  }
};

QUILLON_GUI_TEST(ScreenFitTest)

#include "screen_fit_test.moc"
