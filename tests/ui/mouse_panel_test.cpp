// The mouse panel: its variants, and picking a point with real pointer input.

#include "support/gui_tests.h"
#include "support/panel_rig.h"

using namespace quillon;

class MousePanelTest : public QObject, protected testing::PanelRig {
  Q_OBJECT

 private slots:
  void init() { freshRig(); }
  void cleanup() { window_.reset(); }

  // The background variant keeps only "动作"; shown again for "前台" the
  // panel has all its controls back, and its caption follows the node.
  void mousePanelVariants() {
    ui::EditorPanel* panel = open("鼠标/后台", true);
    QCOMPARE(panel->caption(), QStringLiteral("后台"));
    const char* foreground_only[] = {"按钮_移动", "按钮_移动1", "编辑框1", "透明标签4", "外形框2"};
    for (const char* name : foreground_only) QVERIFY2(panel->findChild<QWidget*>(name)->isHidden(), name);
    QVERIFY(!button(panel, "按钮_动作")->isHidden());
    window_->editor()->nodePicked("前台", "鼠标");
    QCOMPARE(window_->editor()->shownPanel(), panel);
    QCOMPARE(panel->caption(), QStringLiteral("前台"));
    for (const char* name : foreground_only) QVERIFY2(!panel->findChild<QWidget*>(name)->isHidden(), name);
    QCOMPARE(panel->findChild<QComboBox*>("组合框_鼠标_按键")->currentText(), QStringLiteral("左键"));
    QCOMPARE(panel->findChild<QComboBox*>("组合框_鼠标_动作")->currentText(), QStringLiteral("单击"));
  }

  // The point picker with real pointer input: pressed on the target, the
  // pointer dragged across the screen, the boxes follow; in the background
  // variant the point counts from the bound window's corner.
  void pickingAPoint() {
    real_ = platform::x11::OpenDesktop();
    QVERIFY(real_);
    ui_desktop_ = std::make_unique<ui::UiDesktop>(*real_);
    for (bool background : {false, true}) {
      QWidget bound;
      bound.setGeometry(600, 300, 200, 150);
      bound.show();
      QVERIFY(QTest::qWaitForWindowExposed(&bound));
      auto* panel = static_cast<ui::MousePanel*>(open(background ? "鼠标/后台" : "鼠标/前台", background, {},
                                                      ui_desktop_.get(), static_cast<platform::WindowHandle>(bound.winId())));
      QVERIFY(panel);
      QVERIFY(QTest::qWaitForWindowExposed(window_->editor()));
      QWidget* target = panel->findChild<QWidget*>("图片框_窗口鼠标");
      QPoint at = target->mapToGlobal(QPoint(16, 16));
      QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
      QTRY_VERIFY(panel->picking());
      QProcess::execute("xdotool", {"mousemove", "700", "400"});
      auto* x = panel->findChild<QLineEdit*>("编辑框_鼠标坐标_X");
      auto* y = panel->findChild<QLineEdit*>("编辑框_鼠标坐标_Y");
      QPoint expected = background ? QPoint(100, 100) : QPoint(700, 400);
      QTRY_COMPARE(x->text(), QString::number(expected.x()));
      QTRY_COMPARE(y->text(), QString::number(expected.y()));
      QProcess::execute("xdotool", {"mouseup", "1"});
      QTRY_VERIFY(!panel->picking());
      // Released: the sampling has stopped and the boxes keep the last tick's point.
      QVERIFY(!panel->findChild<QTimer*>("时钟1")->isActive());
      QCOMPARE(x->text(), QString::number(expected.x()));
      window_.reset();
    }
  }
};

QUILLON_GUI_TEST(MousePanelTest)

#include "mouse_panel_test.moc"
