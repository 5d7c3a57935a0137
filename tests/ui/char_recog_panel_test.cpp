// The recognition panel ("识字" > "次时代") on real widgets under an X server
// of the test's own: the rows of its two buttons, and its test reading a
// code shown on the screen with a library made for it.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <random>

#include "core/project/script_file.h"
#include "core/text/file_io.h"
#include "core/text/ini_file.h"
#include "platform/fake/fake_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "plugins/recognition/library_file.h"
#include "plugins/recognition/library_maker.h"
#include "support/code_images.h"
#include "support/rows_text.h"
#include "support/program_rig.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/gui_tests.h"
#include "support/xvfb.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/pictures.h"
#include "ui/shell/main_window.h"
#include "ui/shell/ui_desktop.h"
#include "vision/crop.h"

using namespace quillon;

class CharRecogPanelTest : public QObject, protected testing::ProgramRig {
  Q_OBJECT

 private:
  std::unique_ptr<platform::Desktop> real_;
  std::unique_ptr<ui::UiDesktop> ui_desktop_;

  ui::EditorPanel* open(platform::Desktop& desktop) {
    SaveScriptFile(std::vector<ScriptRow>{}, project_->path() / "脚本.edb");
    IniFile(home_->path() / "脚本配置.ini").write("路径", "脚本目录", project_->path().string());
    newWindow(&desktop);
    if (!window_->startUp()) return nullptr;
    window_->show();
    window_->openEditor();
    window_->editor()->nodePicked("次时代", "识字");
    return window_->editor()->shownPanel();
  }

  static void set(QWidget* panel, const char* name, const QString& text) {
    auto* edit = panel->findChild<QLineEdit*>(name);
    QVERIFY2(edit, name);
    edit->setText(text);
  }

  static void press(QWidget* panel, const char* name) {
    auto* button = panel->findChild<QPushButton*>(name);
    QVERIFY2(button && button->isVisibleTo(panel), name);
    button->click();
  }

  QString rows() const { return QString::fromStdString(testing::RowsText(window_->session().rows())); }

  // A glyph library of generated codes, sealed with `password` in the
  // project's data folder.
  void writeLibrary(const std::string& name, const std::string& password) {
    using namespace plugins::recognition;
    std::mt19937 random(3);
    std::vector<TextSample> samples;
    for (int i = 0; i < 80; ++i) {
      std::string code = testing::RandomCode(random, "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ", 5);
      samples.push_back({code, testing::ToRgb(testing::DrawCode(code, random())), code});
    }
    MakeReport report;
    std::filesystem::create_directories(project_->path() / "data");
    QVERIFY(WriteFileAtomically(project_->path() / "data" / name,
                                *SealLibrary(MakeGlyphLibrary(samples, "", report), password, kMinIterations)));
  }

 private slots:
  void initTestCase() {
    // The password goes to memory, not to any secret store of the machine
    // running the tests.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
  }
  void init() { freshRig(); }

  void cleanup() { window_.reset(); }

  void addedRows_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("load") << QStringList{"编辑框_库文件名=字库.cds", "编辑框_密码=pass word", "编辑框_库ID=id"}
                          << "载入字库" << ",次时代载入,字库.cds,pass word,id";
    QTest::newRow("load with empty boxes") << QStringList{} << "载入字库" << ",次时代载入";
    QTest::newRow("recognise the whole screen") << QStringList{"编辑框_识别库ID=id", "编辑框_结果变量=code"}
                                                << "次时代识别" << ",次时代识别,id,code,0,0,0,0";
    QTest::newRow("recognise a region, boxes read as numbers")
        << QStringList{"编辑框_识别库ID=id", "编辑框_结果变量=code", "编辑框_矩形_左=5", "编辑框_矩形_上=",
                       "编辑框_矩形_右=x", "编辑框_矩形_下=100"}
        << "次时代识别" << ",次时代识别,id,code,5,0,0,100";
  }

  void addedRows() {
    QFETCH(QStringList, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    ui::EditorPanel* panel = open(*fake_);
    QVERIFY(panel);
    QCOMPARE(panel->objectName(), QStringLiteral("CharRecogPanel"));
    for (const QString& s : settings) set(panel, s.section('=', 0, 0).toUtf8().constData(), s.section('=', 1));
    press(panel, pressed.toUtf8().constData());
    QCOMPARE(rows(), expected);
    QVERIFY(dialogs_->messages.empty());
  }

  // The test asks for the library and its password once, remembers them
  // (the password not in the settings file), reads the code shown in the
  // rectangle, and says how it went.
  void testReadsTheScreen() {
    real_ = platform::x11::OpenDesktop();
    QVERIFY(real_);
    ui_desktop_ = std::make_unique<ui::UiDesktop>(*real_);
    writeLibrary("codes.cds", "秘密");
    // A password an older version kept in the settings file.
    IniFile(project_->path() / "配置.ini").write("次时代", "密码", "old");
    ui::EditorPanel* panel = open(*ui_desktop_);
    QVERIFY(panel);

    QLabel shown(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QImage code = testing::DrawCode("K7P2X", 42);
    shown.setPixmap(QPixmap::fromImage(code));
    shown.setGeometry(300, 800, code.width(), code.height());
    shown.show();
    QTRY_VERIFY_WITH_TIMEOUT(ui::ToImage(vision::CropImage(real_->captureScreen(), 300, 800, 120, 40))
                                     .convertToFormat(QImage::Format_RGB32) ==
                                 code.convertToFormat(QImage::Format_RGB32),
                             10000);
    set(panel, "编辑框_矩形_左", "300");
    set(panel, "编辑框_矩形_上", "800");
    set(panel, "编辑框_矩形_右", "420");
    set(panel, "编辑框_矩形_下", "840");

    dialogs_->texts = {"codes.cds", "秘密"};
    press(panel, "测试");
    QCOMPARE(dialogs_->questions, (std::vector<std::string>{"输入字库|", "密码|old"}));
    QCOMPARE(dialogs_->prompts, (std::vector<std::string>{"请将字库放于data文件夹内！\r\n输入字库名，例如 字库.cds",
                                                          "请输入密码\r\n密码为当前载入字库的密码 (hidden)"}));
    QCOMPARE(dialogs_->messages.size(), size_t{1});
    QVERIFY2(dialogs_->messages[0].starts_with("次时代识别|识别成功耗时") &&
                 dialogs_->messages[0].ends_with("毫秒\r\nK7P2X"),
             dialogs_->messages[0].c_str());
    IniFile settings(project_->path() / "配置.ini");
    QCOMPARE(settings.read("次时代", "文件名"), std::string("codes.cds"));
    QCOMPARE(settings.read("次时代", "密码"), std::string());

    // Remembered: no questions the second time.
    dialogs_->questions.clear();
    press(panel, "测试");
    QVERIFY(dialogs_->questions.empty());
    QVERIFY2(dialogs_->messages[1].ends_with("毫秒\r\nK7P2X"), dialogs_->messages[1].c_str());

    // "重置" asks again; a wrong password loads nothing, and the result is
    // the 32 spaces of a recogniser that wrote nothing.
    panel->findChild<QCheckBox*>("重置")->setChecked(true);
    dialogs_->texts = {"codes.cds", "wrong"};
    press(panel, "测试");
    QVERIFY(!panel->findChild<QCheckBox*>("重置")->isChecked());
    QVERIFY2(dialogs_->messages[2].starts_with("次时代识别|识别失败耗时") &&
                 dialogs_->messages[2].ends_with("毫秒\r\n" + std::string(32, ' ')),
             dialogs_->messages[2].c_str());

    // A malformed rectangle: the message, no reading.
    set(panel, "编辑框_矩形_左", "1,2");
    press(panel, "测试");
    QCOMPARE(dialogs_->messages.back(), std::string("信息：|范围错误"));

    // Cancelling the first question stops the test.
    panel->findChild<QCheckBox*>("重置")->setChecked(true);
    size_t before = dialogs_->messages.size();
    press(panel, "测试");
    QCOMPARE(dialogs_->messages.size(), before);
    QVERIFY(panel->findChild<QCheckBox*>("重置")->isChecked());
    QCOMPARE(rows(), QString());
  }
};

QUILLON_GUI_TEST(CharRecogPanelTest)

#include "char_recog_panel_test.moc"
