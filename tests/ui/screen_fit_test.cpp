// The windows on screens of several sizes: every window and its menus stay
// on the screen, and the main window, the command editor and the run watch
// share it so that what the user works with stays in sight.

#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "core/project/script_file.h"
#include "core/text/ini_file.h"
#include "support/gui_tests.h"
#include "support/program_rig.h"
#include "ui/editor/editor_host.h"
#include "ui/shell/main_window.h"
#include "ui/shell/run_watch.h"

using namespace quillon;

namespace {

QString Text(const QRect& r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

}  // namespace

class ScreenFitTest : public QObject, protected testing::ProgramRig {
  Q_OBJECT

 private:
  // A program on the test's X server, started and shown.
  ui::MainWindow* start() {
    IniFile(home_->path() / "脚本配置.ini").write("路径", "脚本目录", project_->path().string());
    ui::MainWindow& window = newWindow();
    if (!window.startUp()) return nullptr;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
    return &window;
  }

 private slots:
  void init() { freshRig(); }
  void cleanup() { window_.reset(); }

  // A screen lower than the main window's design (a scale factor of 2
  // leaves 640 x 512 of a 1280 x 1024 display, 960 x 540 of 1920 x 1080):
  // the window, its menus and the editor lie on the screen.
  void windowsFitASmallScreen() {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.height() < 600);
    SaveScriptFile(std::vector<ScriptRow>{}, project_->path() / "脚本.edb");
    IniFile settings(home_->path() / "脚本配置.ini");
    settings.write("窗口设置", "宽", "1000");
    settings.write("窗口设置", "高", "900");
    ui::MainWindow* window = start();
    QVERIFY(window);
    QVERIFY2(area.contains(window->frameGeometry()), qPrintable(Text(window->frameGeometry())));
    QVERIFY(area.contains(window->menuBar()->mapToGlobal(QPoint(0, 0))));
    window->resize(300, 200);  // made smaller than it may be: it grows back to the screen's room
    QTRY_COMPARE(window->size(), area.size().boundedTo(QSize(800, 600)));
    window->openEditor();
    QVERIFY(window->editor());
    QVERIFY(area.contains(window->editor()->frameGeometry()));
  }

  // On 1280 x 1024 the list's column titles with its first rows, the
  // editor's tree and the run watch all show; on 1024 x 768 the editor
  // leaves the list's first three columns ("书签", "指令", "参数1") in
  // sight. Every window lies on the screen.
  void windowsShareTheScreen() {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SaveScriptFile(std::vector<ScriptRow>(40, ScriptRow{"", "等待", "100", "毫秒"}), project_->path() / "脚本.edb");
    ui::MainWindow* window = start();
    QVERIFY(window);
    window->openEditor();
    ui::EditorHost* editor = window->editor();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    window->openRunWatch();
    ui::RunWatch* watch = window->runWatch();
    QVERIFY(QTest::qWaitForWindowExposed(watch));
    QWidget* windows[] = {window, editor, watch};
    for (QWidget* w : windows) {
      QVERIFY2(area.contains(w->frameGeometry()), qPrintable(w->objectName() + " " + Text(w->frameGeometry())));
    }

    bool large = area.width() >= 1280 && area.height() >= 1024;
    QTableView* list = window->list();
    int shown_columns = large ? kColumnCount : 3;
    int right = list->horizontalHeader()->sectionViewportPosition(shown_columns - 1) +
                list->horizontalHeader()->sectionSize(shown_columns - 1);
    QPoint corner = list->horizontalHeader()->mapToGlobal(QPoint(0, 0));
    QRect columns(corner, QSize(right, list->horizontalHeader()->height() + 15 * list->rowHeight(0)));
    QVERIFY2(!columns.intersects(editor->frameGeometry()),
             qPrintable(Text(columns) + " under the editor " + Text(editor->frameGeometry())));
    if (large) {
      QVERIFY2(!columns.intersects(watch->frameGeometry()),
               qPrintable(Text(columns) + " under the run watch " + Text(watch->frameGeometry())));
      QRect tree(editor->tree()->mapToGlobal(QPoint(0, 0)), editor->tree()->size());
      QVERIFY2(!tree.intersects(watch->frameGeometry()),
               qPrintable(Text(tree) + " under the run watch " + Text(watch->frameGeometry())));
    }
  }
};

QUILLON_GUI_TEST(ScreenFitTest)

#include "screen_fit_test.moc"
