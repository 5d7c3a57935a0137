// Recordings of what the user does, replayed.

#include "support/gui_tests.h"
#include "support/panel_rig.h"

using namespace quillon;
using testing::ClickProbe;
using testing::RowsText;

class RecorderTest : public QObject, protected testing::PanelRig {
  Q_OBJECT

 private slots:
  void init() { freshRig(); }
  void cleanup() { window_.reset(); }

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

QUILLON_GUI_TEST(RecorderTest)

#include "recorder_test.moc"
