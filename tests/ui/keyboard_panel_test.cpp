// The keyboard panel's key box.

#include "support/gui_tests.h"
#include "support/panel_rig.h"

using namespace quillon;

class KeyboardPanelTest : public QObject, protected testing::PanelRig {
  Q_OBJECT

 private slots:
  void init() { freshRig(); }
  void cleanup() { window_.reset(); }

  // "编辑框_键" takes every key by its name and types none of them.
  void keyCapture() {
    ui::EditorPanel* panel = open("键盘/前台");
    auto* key = panel->findChild<QLineEdit*>("编辑框_键");
    key->setFocus();
    struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      const char* name;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "A键"},
        {Qt::Key_Exclam, Qt::ShiftModifier, "1键"},      // Shift+1 is the key "1"
        {Qt::Key_Tab, Qt::NoModifier, "Tab键"},          // no move to the next control
        {Qt::Key_Return, Qt::NoModifier, "回车键"},
        {Qt::Key_F12, Qt::NoModifier, "F12键"},
        {Qt::Key_Colon, Qt::ShiftModifier, "分号键"},
        {Qt::Key_Control, Qt::ControlModifier, "Ctrl键"},  // Ctrl held, then another key
        {Qt::Key_V, Qt::ControlModifier, "V键"},          // not a paste
        {Qt::Key_Super_R, Qt::NoModifier, ""},           // a key without a name empties the box
        {Qt::Key_5, Qt::KeypadModifier, ""},
    };
    for (const auto& c : cases) {
      QTest::keyClick(key, c.key, c.modifiers);
      QCOMPARE(key->text(), QString::fromUtf8(c.name));
      QVERIFY(key->hasFocus() || !QApplication::focusWidget());
    }
    // A modifier goes with "单击" only.
    auto* modifier = panel->findChild<QComboBox*>("组合框_按键_功能键");
    QCOMPARE(modifier->currentText(), QStringLiteral("无"));
    modifier->setCurrentIndex(modifier->findText("Shift"));
    QVERIFY(button(panel, "按钮_按下")->isHidden());
    QVERIFY(button(panel, "按钮_松开")->isHidden());
    QVERIFY(!button(panel, "按钮_单击")->isHidden());
    modifier->setCurrentIndex(0);
    QVERIFY(!button(panel, "按钮_按下")->isHidden());
  }
};

QUILLON_GUI_TEST(KeyboardPanelTest)

#include "keyboard_panel_test.moc"
