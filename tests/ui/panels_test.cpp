// The command editor's input, flow and variable panels on real widgets: each
// button adds the row its controls give, under an X server of the test's
// own. The point picker is driven with real pointer input (xdotool).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <QCryptographicHash>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <fstream>

#include "core/project/script_file.h"
#include "core/text/file_io.h"
#include "support/images.h"
#include "ui/editor/capture_group.h"
#include "ui/editor/pictures.h"
#include "ui/editor/region_picker.h"
#include "vision/crop.h"
#include "core/text/ini_file.h"
#include "input/key_tables.h"
#include "ui/shell/recorder.h"
#include "platform/fake/fake_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "support/panel_settings.h"
#include "support/rows_text.h"
#include "support/program_rig.h"
#include "support/scripted_dialogs.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "support/qt_test_main.h"
#include "support/xvfb.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/panels/mouse_panel.h"
#include "ui/shell/main_window.h"
#include "ui/shell/ui_desktop.h"

using namespace quillon;
using testing::Row;
using testing::RowsText;

using testing::Settings;

// A window showing a picture that notes where it was pressed and what
// was typed into it.
class ClickProbe : public QWidget {
 public:
  explicit ClickProbe(platform::BmpImage bmp)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), picture(std::move(bmp)) {
    image_ = ui::ToImage(picture);
    setFixedSize(image_.size());
  }
  platform::BmpImage picture;
  std::vector<QPoint> presses;
  int double_clicks = 0;
  QString typed;  // text, and other keys as <code>

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return;
    bool text = !event->text().isEmpty() && event->text()[0].isPrint();
    typed += text ? event->text() : QStringLiteral("<%1>").arg(event->key());
  }
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }
  void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position().toPoint()); }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    presses.push_back(event->position().toPoint());
    ++double_clicks;
  }

 private:
  QImage image_;
};

class PanelsTest : public QObject, protected testing::ProgramRig {
  Q_OBJECT

 private:
  std::unique_ptr<platform::Desktop> real_;
  std::unique_ptr<ui::UiDesktop> ui_desktop_;

  // The program on a project of `rows`, its editor open at "parent/node".
  ui::EditorPanel* open(const QString& pick, bool background = false, std::vector<ScriptRow> rows = {},
                        platform::Desktop* desktop = nullptr, platform::WindowHandle bound = platform::kNoWindow) {
    SaveScriptFile(rows, project_->path() / "脚本.edb");
    IniFile(home_->path() / "脚本配置.ini").write("路径", "脚本目录", project_->path().string());
    newWindow(desktop);
    if (!window_->startUp()) return nullptr;
    window_->session().workspace().setBackground(background);
    if (background && !desktop) {
      fake_->addWindow(77, {{100, 50, 500, 450}, {104, 80}, "target", "Target", {}});
      bound = 77;
    }
    window_->session().runner().setBoundWindow(bound);
    window_->show();
    window_->openEditor();
    QStringList parts = pick.split('/');
    window_->editor()->nodePicked(parts.last(), parts.first());
    return window_->editor()->shownPanel();
  }

  static void apply(QWidget* panel, const Settings& settings) { testing::ApplySettings(panel, settings); }

  static QPushButton* button(QWidget* panel, const QString& name) {
    return panel->findChild<QPushButton*>(name);
  }

  QString rows() const { return QString::fromStdString(RowsText(window_->session().rows())); }

  // Fills the controls, presses the button and tells what the script holds.
  void check(const QString& pick, bool background, const Settings& settings, const QString& pressed,
             const QString& expected, std::vector<ScriptRow> start = {}) {
    ui::EditorPanel* panel = open(pick, background, std::move(start));
    QVERIFY(panel);
    apply(panel, settings);
    QPushButton* b = button(panel, pressed);
    QVERIFY2(b, qPrintable(pressed));
    QVERIFY2(b->isVisibleTo(panel), qPrintable(pressed + " is hidden"));
    b->click();
    QCOMPARE(rows(), expected);
  }

  // The real desktop of the test's X server, as the program uses it.
  platform::Desktop* real() {
    if (!real_) {
      real_ = platform::x11::OpenDesktop();
      ui_desktop_ = std::make_unique<ui::UiDesktop>(*real_);
    }
    return ui_desktop_.get();
  }

  // xdotool's commands, run while this test's event loop goes on.
  static void drive(const QString& commands) {
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start("sh", {"-c", commands});
  }

  // A top-level window showing a picture at a place of the screen.
  static std::unique_ptr<QLabel> ShowPattern(const platform::BmpImage& bmp, QPoint at) {
    auto label = std::make_unique<QLabel>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QImage image = ui::ToImage(bmp);
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(QRect(at, image.size()));
    label->show();
    return label;
  }

  // Whether the screen shows the picture at that place, pixel for pixel.
  bool onScreen(const platform::BmpImage& bmp, QPoint at) {
    QImage image = ui::ToImage(bmp);
    return ui::ToImage(vision::CropImage(real()->captureScreen(), at.x(), at.y(), image.width(), image.height())) ==
           image;
  }

  // The four region boxes of a find panel, as "left,top,right,bottom".
  static QString regionBoxes(QWidget* panel) {
    QStringList out;
    for (const char* name : {"编辑框_矩形_左", "编辑框_矩形_上", "编辑框_矩形_右", "编辑框_矩形_下"}) {
      out << panel->findChild<QLineEdit*>(name)->text();
    }
    return out.join(',');
  }

  static QString rectText(platform::Rect r) {
    return QString("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
  }

  // A left-button drag as the user makes it, in the screen's own pixels.
  static QString dragCommand(QPoint from, QPoint to) {
    return QString("xdotool mousemove %1 %2 mousedown 1 mousemove %3 %4 mousemove %5 %6 mouseup 1")
        .arg(from.x()).arg(from.y()).arg((from.x() + to.x()) / 2).arg((from.y() + to.y()) / 2).arg(to.x()).arg(to.y());
  }

  void addRows_columns() {
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("background");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("expected");
  }

 private slots:
  void init() { freshRig(); }

  void cleanup() { window_.reset(); }

  void mousePanel_data() {
    addRows_columns();
    const Settings point = {"编辑框_鼠标坐标_X=10", "编辑框_鼠标坐标_Y=20"};
    QTest::newRow("move") << "鼠标/前台" << false << point << "按钮_移动" << ",鼠标移动,10,20";
    QTest::newRow("track") << "鼠标/前台" << false << point + Settings{"编辑框1=8"} << "按钮_移动1" << ",轨迹移动,10,20,8";
    QTest::newRow("track, default speed") << "鼠标/前台" << false << point << "按钮_移动1" << ",轨迹移动,10,20,5";
    QTest::newRow("action where the cursor is")
        << "鼠标/前台" << false << point + Settings{"组合框_鼠标_按键=右键", "组合框_鼠标_动作=双击"} << "按钮_动作"
        << ",鼠标动作,,,右键,双击";
    QTest::newRow("action in the bound window") << "鼠标/后台" << true << point << "按钮_动作"
                                                << ",鼠标动作,10,20,左键,单击,真";
    QTest::newRow("relative") << "鼠标/前台" << false << Settings{"编辑框_相对坐标_X=3", "编辑框_相对坐标_Y=-4"}
                              << "相对移动" << ",相对移动,3,-4";
    QTest::newRow("random") << "鼠标/前台" << false << Settings{"编辑框_相对随机_X=5", "编辑框_相对随机_Y=6"}
                            << "添加相对随机指令" << ",相对随机,5,6";
    QTest::newRow("empty boxes stay empty") << "鼠标/前台" << false << Settings{} << "按钮_移动" << ",鼠标移动";
  }

  void mousePanel() {
    QFETCH(QString, pick);
    QFETCH(bool, background);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    check(pick, background, settings, pressed, expected);
  }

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

  void keyboardPanel_data() {
    addRows_columns();
    QTest::newRow("click") << "键盘/前台" << false << Settings{"编辑框_键=A键"} << "按钮_单击" << ",键盘,A键,无,单击";
    QTest::newRow("press") << "键盘/前台" << false << Settings{"编辑框_键=回车键"} << "按钮_按下" << ",键盘,回车键,无,按下";
    QTest::newRow("release, background") << "键盘/后台" << true << Settings{"编辑框_键=Tab键"} << "按钮_松开"
                                          << ",键盘,Tab键,无,松开,,真";
    QTest::newRow("with Ctrl") << "键盘/前台" << false << Settings{"组合框_按键_功能键=Ctrl", "编辑框_键=C键"}
                               << "按钮_单击" << ",键盘,C键,Ctrl,单击";
    QTest::newRow("typing") << "键盘/前台" << false << Settings{"编辑框1=t"} << "字符输入" << ",字符输入,t";
    QTest::newRow("DD typing") << "键盘/前台" << false << Settings{"编辑框2=t"} << "DD字符输入" << ",DD字符输入,t";
    QTest::newRow("typing 2") << "键盘/前台" << false << Settings{"编辑框3=t"} << "字符输入2" << ",字符输入2,t";
    QTest::newRow("Dm typing") << "键盘/前台" << false << Settings{"编辑框4=t"} << "大漠字符输入" << ",大漠字符输入,t";
    QTest::newRow("TianShi typing") << "键盘/后台" << true << Settings{"编辑框5=t"} << "天使字符输入"
                                    << ",天使字符输入,t";
  }

  void keyboardPanel() {
    QFETCH(QString, pick);
    QFETCH(bool, background);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    check(pick, background, settings, pressed, expected);
  }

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

  void flowPanel_data() {
    addRows_columns();
    QTest::newRow("wait") << "功能/功能1" << false << Settings{"编辑框_等待=1.5"} << "等待" << ",等待,1.5,毫秒";
    QTest::newRow("wait seconds") << "功能/功能1" << false << Settings{"编辑框_等待=3", "组合框_时间单位=秒"} << "等待"
                                  << ",等待,3,秒";
    for (const char* nothing : {"0", "-5", "abc", ""}) {
      QTest::newRow(qPrintable(QString("no wait of \"%1\"").arg(nothing)))
          << "功能/功能1" << false << Settings{QString("编辑框_等待=") + nothing} << "等待" << "";
    }
    QTest::newRow("bookmark") << "功能/功能1" << false << Settings{"编辑框_置书签=loop"} << "书签" << "loop";
    QTest::newRow("jump") << "功能/功能1" << false << Settings{"编辑框_到书签=loop"} << "跳到书签" << ",跳到书签,loop";
    QTest::newRow("jump back") << "功能/功能1" << false << Settings{} << "跳回原位" << ",跳回原位";
    QTest::newRow("counter of nothing") << "功能/功能1" << false << Settings{} << "执行次数判断" << ",累加判断,0,<,假";
    QTest::newRow("counter") << "功能/功能1" << false
                             << Settings{"编辑框_目标数值=3", "单选框_累加_等于=1", "选择框_达标清零=1", "编辑框_条件书签=top"}
                             << "执行次数判断" << ",累加判断,3,=,真,top";
    QTest::newRow("counter greater") << "功能/功能1" << false << Settings{"编辑框_目标数值=7", "单选框_累加_大于=1"}
                                     << "执行次数判断" << ",累加判断,7,>,假";
  }

  void flowPanel() {
    QFETCH(QString, pick);
    QFETCH(bool, background);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    check(pick, background, settings, pressed, expected);
    QVERIFY(dialogs_->messages.empty());
  }

  // A bookmark is refused when one of that name exists in any letter case;
  // an empty name as soon as any row has no bookmark.
  void bookmarkNamesAreUnique() {
    check("功能/功能1", false, {"编辑框_置书签=Loop"}, "书签", "loop|,等待,1,秒", {Row({"loop"}), Row({"", "等待", "1", "秒"})});
    QCOMPARE(dialogs_->messages, std::vector<std::string>{"错误|该书签已存在!\r\nLoop"});
    ui::EditorPanel* panel = window_->editor()->shownPanel();
    apply(panel, {"编辑框_置书签="});
    button(panel, "书签")->click();
    QCOMPARE(dialogs_->messages.back(), std::string("错误|该书签已存在!\r\n"));
    apply(panel, {"编辑框_置书签=loop2"});
    button(panel, "书签")->click();
    QCOMPARE(rows(), QStringLiteral("loop|,等待,1,秒|loop2"));
  }

  void variablePanel_data() {
    addRows_columns();
    for (const char* name : {"鼠键DD驱动", "天使", "大漠", "正常鼠键"}) {
      QString command = QString(name) == "鼠键DD驱动" ? "DD驱动" : name;
      QTest::newRow(name) << "功能/功能2" << false << Settings{} << QString(name) << "," + command;
    }
    QTest::newRow("global delay") << "功能/功能2" << false << Settings{"编辑框1=200"} << "全局延时" << ",全局延时,200";
    QTest::newRow("assign the clipboard") << "功能/功能2" << false << Settings{"编辑框_变量1=v"} << "赋值"
                                          << ",变量赋值,v,#取剪辑版";
    QTest::newRow("assign a text") << "功能/功能2" << false << Settings{"编辑框_变量1=v", "组合框_变量值=你好"} << "赋值"
                                   << ",变量赋值,v,你好";
    QTest::newRow("test") << "功能/功能2" << false
                          << Settings{"编辑框_变量2=v", "组合框_条件=≠", "编辑框_条件内容=3", "编辑框_条件书签=b"} << "判断"
                          << ",变量判断,v,≠,3,b";
    QTest::newRow("to the clipboard") << "功能/功能2" << false << Settings{"编辑框_变量3=v"} << "变量内容置到剪辑版"
                                      << ",变量置剪辑版,v";
  }

  void variablePanel() {
    QFETCH(QString, pick);
    QFETCH(bool, background);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    check(pick, background, settings, pressed, expected);
  }

  void calcPanel_data() {
    addRows_columns();
    QTest::newRow("time") << "功能/功能3" << false << Settings{"编辑框_变量_1=t"} << "取电脑时间" << ",取电脑时间,t";
    QTest::newRow("assign 1") << "功能/功能3" << false
                              << Settings{"编辑框_变量_2_1=a", "编辑框_变量_2_2=b", "组合框1=+", "编辑框_数值=3"} << "赋值1"
                              << ",赋值1,a,+,b,3";
    QTest::newRow("assign 2") << "功能/功能3" << false
                              << Settings{"编辑框_变量_3_1=a", "编辑框_变量_3_2=b", "组合框2=+", "编辑框_变量_3_3=c"}
                              << "赋值2" << ",赋值2,a,b,+,c";
    QTest::newRow("compare variables")
        << "功能/功能3" << false
        << Settings{"编辑框_变量_4_1=h", "组合框3=≠", "编辑框_变量_4_2=l", "编辑框_变量_4_3=9", "编辑框_条件书签=x"}
        << "变量对比" << ",变量对比,h,≠,l,x,变量";
    QTest::newRow("compare with a number")
        << "功能/功能3" << false << Settings{"编辑框_变量_4_1=h", "编辑框_变量_4_2=l", "编辑框_变量_4_3=9", "单选框2=1"}
        << "变量对比" << ",变量对比,h,>,9,,数值";
  }

  void calcPanel() {
    QFETCH(QString, pick);
    QFETCH(bool, background);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    check(pick, background, settings, pressed, expected);
  }

  // The row a button added shows selected in the list; in insert mode it
  // goes in front of the row chosen.
  void addedRowIsShownSelected() {
    ui::EditorPanel* panel = open("功能/功能1", false, {Row({"a"}), Row({"b"})});
    window_->session().cursor() = {1, true};
    apply(panel, {"编辑框_到书签=b"});
    button(panel, "跳到书签")->click();
    QCOMPARE(rows(), QStringLiteral("a|,跳到书签,b|b"));
    QTRY_COMPARE(window_->currentRow(), 1);
    QCOMPARE(window_->selectedRows(), std::vector<int>{1});
    QCOMPARE(window_->session().cursor().position, 2);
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

  // The picker covers the whole screen at (0, 0) without a frame, with and
  // without a window manager, and gives the rectangle dragged in either
  // direction; the right button and Escape cancel.
  void regionPicker_data() {
    QTest::addColumn<bool>("manager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
  }

  void regionPicker() {
    QFETCH(bool, manager);
    QProcess openbox;
    if (manager) {
      openbox.start("openbox", {});
      QVERIFY(openbox.waitForStarted());
      QTRY_VERIFY_WITH_TIMEOUT(
          QProcess::execute("sh", {"-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"}) == 0, 10000);
    }
    QWidget bound;
    bound.setGeometry(400, 300, 200, 150);
    bound.show();
    // What the picker needs of the bound window is its place, not its
    // pixels: a window manager that has just started may keep a window
    // covered or unframed for a while, so it is waited for, but not
    // required to show.
    (void)QTest::qWaitForWindowExposed(&bound, manager ? 5000 : 30000);
    QTRY_VERIFY(real()->windowRect(static_cast<platform::WindowHandle>(bound.winId())));
    QVERIFY(open("鼠标/前台", false, {}, real()));
    ui::EditorContext& context = window_->editorContext();
    struct {
      const char* drag;
      platform::Rect expected;
    } cases[] = {
        {"mousemove 100 120 mousedown 1 mousemove 200 200 mousemove 300 260 mouseup 1", {100, 120, 300, 260}},
        {"mousemove 300 260 mousedown 1 mousemove 100 120 mouseup 1", {100, 120, 300, 260}},
        {"mousemove 30 40 click 3", {}},
        {"key Escape", {}},
    };
    for (const auto& c : cases) {
      ui::RegionPicker picker(context, ui::RegionPicker::Mode::Screen);
      picker.begin();
      QTRY_VERIFY(picker.isVisible());
      std::optional<platform::Rect> placed = real()->windowRect(static_cast<platform::WindowHandle>(picker.winId()));
      QVERIFY(placed);
      QCOMPARE(*placed, (platform::Rect{0, 0, 1280, 1024}));
      QProcess::execute("sh", {"-c", QString("xdotool ") + c.drag});
      QTRY_VERIFY2(picker.finished(), c.drag);
      QCOMPARE(picker.result(), c.expected);
    }
    // Window mode shows the bound window's capture; points count from its
    // outer corner.
    window_->session().runner().setBoundWindow(static_cast<platform::WindowHandle>(bound.winId()));
    ui::RegionPicker picker(context, ui::RegionPicker::Mode::Window);
    picker.begin();
    QTRY_VERIFY(picker.isVisible());
    QVERIFY(vision::ImageWidth(context.pictures.frozen) >= 200);
    QProcess::execute("xdotool", {"mousemove", "10", "20", "mousedown", "1", "mousemove", "50", "60", "mouseup", "1"});
    QTRY_VERIFY(picker.finished());
    QCOMPARE(picker.result(), (platform::Rect{10, 20, 50, 60}));
    window_.reset();
    if (manager) {
      openbox.terminate();
      QVERIFY(openbox.waitForFinished(10000));
    }
  }

  // "截图" cuts the dragged rectangle out of the frozen screen and names it
  // by its digest; "保存" writes it once; "读入" of a missing name still
  // makes that path current.
  void captureGroup() {
    QVERIFY(open("找图/前台", false, {}, real()));
    platform::BmpImage pattern = testing::MakeBmp(40, 30, testing::Noise(7));
    auto shown = ShowPattern(pattern, {100, 100});
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(pattern, {100, 100}), 10000);
    auto* group = window_->editor()->captureGroup();
    ui::PictureState& pictures = window_->editorContext().pictures;
    group->save();  // nothing cut out yet: refused, no empty file
    QCOMPARE(dialogs_->messages.back(), std::string("错误|还没有截取图片，请先截图再保存"));

    drive("xdotool search --sync --name '^选区域$' >/dev/null && "
          "xdotool mousemove 100 100 mousedown 1 mousemove 120 120 mousemove 140 130 mouseup 1");
    group->capture();
    QCOMPARE(ui::ToImage(pictures.captured), ui::ToImage(pattern));
    std::string name = QCryptographicHash::hash(QByteArray::fromStdString(pictures.captured), QCryptographicHash::Md5)
                           .toHex()
                           .mid(8, 16)
                           .toStdString();
    QCOMPARE(group->findChild<QLineEdit*>("编辑框_图片名")->text().toStdString(), name);
    QVERIFY(pictures.current_path.empty());  // usable once saved

    std::filesystem::path file = project_->path() / "data" / (name + ".bmp");
    group->save();
    QCOMPARE(ReadFileBytes(file).bytes.value_or(""), pictures.captured);
    QCOMPARE(pictures.current_path, file.string());
    group->save();
    QCOMPARE(dialogs_->messages.back(), "错误|文件名:" + name + "\r\n该图片已存在！请换个名字保存");
    QCOMPARE(pictures.current_path, file.string());

    group->findChild<QLineEdit*>("编辑框_图片名")->setText("nothere");
    group->load();
    QCOMPARE(dialogs_->messages.back(), std::string("错误|文件名:nothere\r\n该图片不存在存在!"));
    QCOMPARE(pictures.current_path, (project_->path() / "data" / "nothere.bmp").string());
  }

  void picturePanelRows() {
    std::filesystem::create_directories(project_->path() / "data");
    std::ofstream(project_->path() / "data" / "p.bmp", std::ios::binary) << testing::MakeBmp(4, 4, testing::Noise(1));
    struct {
      bool background;
      Settings settings;
      const char* expected;
    } cases[] = {
        {false, {"模式A=1", "单选框_找图_区域=1", "编辑框_矩形_左=10", "编辑框_矩形_上=20", "编辑框_矩形_右=110", "编辑框_矩形_下=220"},
         ",找图,p.bmp,A-10,20,110,220"},
        {false, {"编辑框_相似度=85"}, ",找图,p.bmp,B85-0,0,0,0"},
        {false, {"模式D=1", "组合框_找图_成功=鼠标动作", "组合框_鼠标_按键=右键", "组合框_鼠标_动作=双击", "编辑框_偏移X=5",
                 "编辑框_偏移Y=-3", "组合框_找图_失败=跳到书签", "编辑框_失败书签=end"},
         ",找图,p.bmp,D90-0,0,0,0,鼠标:右键双击;偏移:5,-3;,书签:end"},
        {false, {"模式C=1", "组合框_找图_成功=鼠标移动"}, ",找图,p.bmp,C90-0,0,0,0,鼠标移动;偏移:0,0;"},
        {true, {"组合框_找图_成功=跳到书签", "编辑框_成功书签=ok"}, ",找图,p.bmp,B90-0,0,0,0,书签:ok,,真"},
    };
    for (const auto& c : cases) {
      ui::EditorPanel* panel = open(c.background ? "找图/后台" : "找图/前台", c.background);
      QVERIFY(panel);
      window_->editorContext().pictures.current_path = (project_->path() / "data" / "p.bmp").string();
      apply(panel, c.settings);
      button(panel, "找图")->click();
      QCOMPARE(rows(), QString::fromUtf8(c.expected));
    }
    // The background variant offers no cursor move; the foreground one does again.
    ui::EditorPanel* panel = open("找图/后台", true);
    auto* success = panel->findChild<QComboBox*>("组合框_找图_成功");
    QCOMPARE(success->count(), 3);
    window_->editor()->nodePicked("前台", "找图");
    QCOMPARE(success->count(), 4);
    QCOMPARE(success->itemText(3), QStringLiteral("鼠标移动"));
    // Without a picture file: the messages, and no row.
    window_->editorContext().pictures.current_path.clear();
    button(panel, "找图")->click();
    button(panel, "测试")->click();
    QCOMPARE(dialogs_->messages, (std::vector<std::string>{"错误|文件不存在\r\n", "错误|图片文件不存在\r\n"}));
    QCOMPARE(rows(), QString());
  }

  // "选区域" fills the four region boxes with the rectangle dragged, or
  // with zeros when the pick is cancelled.
  void pickingARegion() {
    QVERIFY(open("找图/前台", false, {}, real()));
    ui::EditorPanel* panel = window_->editor()->shownPanel();
    drive("xdotool search --sync --name '^选区域$' >/dev/null && "
          "xdotool mousemove 300 260 mousedown 1 mousemove 200 200 mousemove 40 30 mouseup 1");
    button(panel, "选区域")->click();
    QCOMPARE(regionBoxes(panel), QStringLiteral("40,30,300,260"));
    drive("xdotool search --sync --name '^选区域$' >/dev/null && xdotool click 3");
    button(panel, "选区域")->click();
    QCOMPARE(regionBoxes(panel), QStringLiteral("0,0,0,0"));
  }

  // On a scaled screen as on any other, the picker shows the frozen screen
  // pixel for pixel, and what "截图" cuts out and "选区域" fills in are the
  // pixels dragged over as the screen and the searches count them. The
  // test's entries run this at the scales 1, 1.5 and 2 and with Xft.dpi 192.
  void scaledCapture() {
    qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble() *
                  qEnvironmentVariable("QUILLON_TEST_XFT_DPI", "96").toDouble() / 96;
    QCOMPARE(qApp->devicePixelRatio(), ratio);
    QVERIFY(open("找图/前台", false, {}, real()));
    // The pattern is drawn by a client that knows no scale, in the
    // screen's own pixels.
    const QPoint origin(600, 480);
    platform::BmpImage pattern = testing::MakeBmp(480, 240, testing::Noise(9));
    std::filesystem::path file = project_->path() / "pattern.bmp";
    QVERIFY(WriteFileAtomically(file, pattern));
    testing::Subprocess probe({QUILLON_TEST_BIN_DIR "/x11_probe", "--at",
                               QString("%1,%2").arg(origin.x()).arg(origin.y()).toStdString(), "--image", file.string()});
    std::optional<std::string> ready = probe.readLine(std::chrono::seconds(10));
    QVERIFY2(ready && ready->starts_with("ready "), "the probe did not start");
    const auto probe_window = static_cast<platform::WindowHandle>(std::stoll(ready->substr(6)));
    // The editor comes back over the pattern after each pick.
    auto uncover = [&] {
      QProcess::execute("xdotool", {"windowraise", QString::number(probe_window)});
      return onScreen(pattern, origin);
    };
    QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);

    ui::EditorPanel* panel = window_->editor()->shownPanel();
    auto* group = window_->editor()->captureGroup();
    struct {
      QPoint from, to;
      platform::Rect picked;
    } drags[] = {
        {{611, 541}, {823, 581}, {611, 541, 823, 581}},  // odd places fall inside a pixel of a scaled window
        {{1001, 700}, {700, 601}, {700, 601, 1001, 700}},
    };
    for (const auto& d : drags) {
      const platform::Rect& r = d.picked;
      QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);
      QImage expected = ui::ToImage(
          vision::CropImage(real()->captureScreen(), r.left, r.top, r.right - r.left, r.bottom - r.top));
      QString drag = "xdotool search --sync --name '^选区域$' >/dev/null && " + dragCommand(d.from, d.to);
      drive(drag);
      group->capture();
      group->save();
      std::string name = group->findChild<QLineEdit*>("编辑框_图片名")->text().toStdString();
      QCOMPARE(ui::ToImage(ReadFileBytes(project_->path() / "data" / (name + ".bmp")).bytes.value_or("")), expected);
      drive(drag);
      button(panel, "选区域")->click();
      QCOMPARE(regionBoxes(panel), rectText(r));
    }

    // In window mode the points count from the bound window's corner, in
    // its own pixels.
    window_->session().runner().setBoundWindow(probe_window);
    ui::EditorContext& context = window_->editorContext();
    {
      QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);
      ui::RegionPicker picker(context, ui::RegionPicker::Mode::Window);
      picker.begin();
      QTRY_VERIFY(picker.isVisible());
      QCOMPARE(ui::ToImage(context.pictures.frozen), ui::ToImage(pattern));
      QProcess::execute("sh", {"-c", dragCommand({11, 21}, {53, 60})});
      QTRY_VERIFY(picker.finished());
      QCOMPARE(rectText(picker.result()), QStringLiteral("11,21,53,60"));
    }

    // The picker covers the screen exactly and shows what was frozen, one
    // pixel of it on one of the screen, and the outline of a drag around
    // the pixels dragged over: with the pattern gone from below, the screen
    // still shows it where it was.
    QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);
    ui::RegionPicker picker(context, ui::RegionPicker::Mode::Screen);
    picker.begin();
    QTRY_VERIFY(picker.isVisible());
    platform::Size screen = real()->screenSize();
    QCOMPARE(rectText(real()->windowRect(static_cast<platform::WindowHandle>(picker.winId())).value_or(platform::Rect{})),
             rectText({0, 0, screen.width, screen.height}));
    probe.stop();
    // Let go of the button however the test ends, or the next drag's press
    // would never come.
    struct Release {
      ~Release() { QProcess::execute("xdotool", {"mouseup", "1"}); }
    } release;
    QProcess::execute("xdotool", {"mousemove", "651", "501", "mousedown", "1", "mousemove", "680", "530", "mousemove",
                                  "703", "563"});
    auto outlined = [&] {
      QImage shown = ui::ToImage(real()->captureScreen());
      return shown.pixel(650, 500) == qRgb(255, 0, 0) && shown.pixel(704, 564) == qRgb(255, 0, 0) &&
             shown.copy(750, 480, 330, 240) == ui::ToImage(pattern).copy(150, 0, 330, 240);
    };
    QTRY_VERIFY_WITH_TIMEOUT(outlined(), 10000);
    QProcess::execute("xdotool", {"mouseup", "1"});
    QTRY_VERIFY(picker.finished());
    QCOMPARE(rectText(picker.result()), QStringLiteral("651,501,703,563"));
  }

  // The test button finds a picture shown on the screen in every mode and
  // moves the pointer there when asked to.
  void picturePanelTest() {
    QVERIFY(open("找图/前台", false, {}, real()));
    platform::BmpImage pattern = testing::MakeBmp(40, 30, testing::Noise(11));
    auto shown = ShowPattern(pattern, {100, 900});
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(pattern, {100, 900}), 10000);
    std::filesystem::path file = project_->path() / "data" / "p.bmp";
    QVERIFY(WriteFileAtomically(file, pattern));
    window_->editorContext().pictures.current_path = file.string();
    ui::EditorPanel* panel = window_->editor()->shownPanel();
    for (const char* mode : {"模式A", "模式B", "模式C", "模式D"}) {
      real()->setCursorPos(5, 5);
      dialogs_->yes_no = {true};
      apply(panel, {QString(mode) + "=1"});
      button(panel, "测试")->click();
      QVERIFY2(!dialogs_->questions.empty() && dialogs_->questions.back().starts_with("测试找图|找图成功 耗时"),
               dialogs_->messages.empty() ? mode : dialogs_->messages.back().c_str());
      dialogs_->questions.clear();
      platform::Point at = real()->cursorPos();
      QVERIFY2(at.x >= 100 && at.x < 140 && at.y >= 900 && at.y < 930, mode);
      if (QString(mode) != "模式A") QCOMPARE(at, (platform::Point{100, 900}));
      // A frame shows the place found, around the picture.
      QWidget* frame = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("找到的位置") && w->isVisible()) frame = w;
      }
      QVERIFY2(frame, mode);
      QCOMPARE(frame->geometry(), QRect(97, 897, 46, 36));
    }
    // Nothing there: the failure message.
    shown->hide();
    QTRY_VERIFY(!shown->isVisible());
    apply(panel, {"模式B=1"});
    button(panel, "测试")->click();
    QVERIFY2(dialogs_->messages.back().starts_with("测试找图|找图失败 耗时"), dialogs_->messages.back().c_str());
  }

  // Recording with pictures: the clicks, a double click, a Shift key and a
  // typed word with Chinese become rows; F9 ends the recording and is not
  // in it; the script replayed after the window moved clicks the same
  // places of the window.
  void recording() {
    IniFile settings(home_->path() / "脚本配置.ini");
    settings.write("录制", "图片", "真");
    settings.write("录制", "停顿", "无");
    QVERIFY(open("鼠标/前台", false, {}, real()));
    window_->editor()->close();
    window_->move(0, 0);
    ClickProbe probe(testing::MakeBmp(240, 160, testing::Noise(5)));
    probe.move(850, 650);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    probe.activateWindow();
    QTRY_VERIFY(probe.isActiveWindow());
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(probe.picture, {850, 650}), 10000);

    // A variable the script uses already is not taken for a typed text.
    window_->session().rows().insertRow(-1, {"", "变量赋值", "录制文本1", "x"});
    window_->record();
    QVERIFY(window_->recorder()->recording());
    QProcess::execute("xdotool", {"mousemove", "900", "690", "click", "1", "mousemove", "1000", "760", "click",
                                  "--repeat", "2", "--delay", "60", "1", "type", "7 + 8 ="});
    QProcess::execute("xdotool", {"key", "Return", "type", "*2你"});
    QProcess::execute("xdotool", {"key", "shift+Tab", "F9"});
    QTRY_VERIFY(!window_->recorder()->recording());
    QCOMPARE(probe.presses, (std::vector<QPoint>{{50, 40}, {150, 110}, {150, 110}}));

    std::vector<ScriptRow> rows = window_->session().rows().rows();
    rows.erase(rows.begin());
    QVERIFY2(rows.size() == 8, RowsText(rows).c_str());
    for (int i : {0, 1}) {
      QCOMPARE(rows[i][1], std::string("找图"));
      QVERIFY(IsRegularFile(project_->path() / "data" / rows[i][2]));
      QCOMPARE(rows[i][3], std::string("B90-0,0,0,0"));
    }
    QCOMPARE(rows[0][4], std::string("鼠标:左键单击;偏移:20,20;"));
    QCOMPARE(rows[1][4], std::string("鼠标:左键双击;偏移:20,20;"));
    QCOMPARE(rows[2], (ScriptRow{"", "变量赋值", "录制文本2", "7 + 8 ="}));
    QCOMPARE(rows[3], (ScriptRow{"", "字符输入", "录制文本2"}));
    QCOMPARE(rows[4][1], std::string("键盘"));
    QCOMPARE(rows[5], (ScriptRow{"", "变量赋值", "录制文本3", "*2你"}));
    QCOMPARE(rows[6], (ScriptRow{"", "字符输入", "录制文本3"}));
    QCOMPARE(rows[7], (ScriptRow{"", "键盘", input::KeyCodeToName(0x09), "Shift", "单击", "", ""}));

    // The window moves; the script finds the places again and types what
    // was typed.
    probe.presses.clear();
    probe.typed.clear();
    probe.move(400, 750);
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(probe.picture, {400, 750}), 10000);
    window_->run();
    QTRY_VERIFY(!window_->session().runner().running());
    QCOMPARE(probe.presses, (std::vector<QPoint>{{50, 40}, {150, 110}, {150, 110}}));
    QCOMPARE(probe.double_clicks, 2);
    QTRY_COMPARE(probe.typed, QStringLiteral("7 + 8 =<%1>*2你<%2>").arg(Qt::Key_Return).arg(Qt::Key_Backtab));
  }

  // A background project records clicks and keys for the bound window,
  // with points counted from its corner wherever it stands.
  void backgroundRecording() {
    IniFile(home_->path() / "脚本配置.ini").write("录制", "停顿", "无");
    ClickProbe probe(testing::MakeBmp(240, 160, testing::Noise(6)));
    probe.move(850, 650);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QVERIFY(open("鼠标/后台", true, {}, real(), static_cast<platform::WindowHandle>(probe.winId())));
    window_->editor()->close();
    probe.raise();
    probe.activateWindow();
    QTRY_VERIFY(probe.isActiveWindow());
    window_->record();
    QVERIFY(window_->recorder()->recording());
    probe.move(700, 600);
    QTRY_VERIFY(real()->windowRect(static_cast<platform::WindowHandle>(probe.winId())) ==
                (platform::Rect{700, 600, 940, 760}));
    QProcess::execute("xdotool", {"mousemove", "730", "640", "click", "3", "key", "Return", "F9"});
    QTRY_VERIFY(!window_->recorder()->recording());
    std::vector<ScriptRow> rows = window_->session().rows().rows();
    QVERIFY2(rows.size() == 2, RowsText(window_->session().rows()).c_str());
    QCOMPARE(rows[0], (ScriptRow{"", "鼠标动作", "30", "40", "右键", "单击", "真"}));
    QCOMPARE(rows[1][1], std::string("键盘"));
    QCOMPARE(rows[1][6], std::string("真"));
  }
};

int main(int argc, char** argv) {
  return quillon::testing::QtTestOnXvfb<PanelsTest>(argc, argv);
}

#include "panels_test.moc"
