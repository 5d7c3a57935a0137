// The Dm panels of the command editor on real widgets: the rows their
// buttons add, their checks and messages, and their tests searching the
// recording desktop's screen with our Dm component.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <fstream>

#include "core/project/script_file.h"
#include "core/text/ini_file.h"
#include "platform/fake/fake_desktop.h"
#include "support/dm_scene.h"
#include "support/panel_settings.h"
#include "support/rows_text.h"
#include "support/program_rig.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/gui_tests.h"
#include "support/xvfb.h"
#include "ui/editor/editor_host.h"
#include "ui/shell/main_window.h"

using namespace quillon;
using testing::Settings;

namespace {

// Messages with the time a test took left out.
std::vector<std::string> Untimed(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  for (const std::string& m : messages) {
    out.push_back(QString::fromStdString(m).replace(QRegularExpression("耗时\\d+毫秒"), "耗时N毫秒").toStdString());
  }
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

class DmPanelsTest : public QObject, protected testing::ProgramRig {
  Q_OBJECT

 private:

  // The program on an empty project with "p.bmp" (the framed picture) and
  // "字库.txt" in its data folder, the editor open at "大漠/node", the
  // screen the scene of support/dm_scene.h.
  ui::EditorPanel* open(const QString& node, bool with_picture = true) {
    std::filesystem::create_directories(project_->path() / "data");
    std::ofstream(project_->path() / "data" / "p.bmp", std::ios::binary) << testing::DmFramedPicture();
    std::ofstream(project_->path() / "data" / "字库.txt") << testing::kDmSceneLibrary;
    std::ofstream(project_->path() / "data" / "bad.txt") << "quillon-font 1\n确 3x3 17\n";
    SaveScriptFile(std::vector<ScriptRow>{}, project_->path() / "脚本.edb");
    IniFile(home_->path() / "脚本配置.ini").write("路径", "脚本目录", project_->path().string());
    newWindow();
    if (!window_->startUp()) return nullptr;
    if (with_picture) window_->editorContext().pictures.current_path = (project_->path() / "data" / "p.bmp").string();
    window_->show();
    window_->openEditor();
    window_->editor()->nodePicked(node, "大漠");
    return window_->editor()->shownPanel();
  }

  static QPushButton* button(QWidget* panel, const char* name) { return panel->findChild<QPushButton*>(name); }
  QString rows() const { return QString::fromStdString(testing::RowsText(window_->session().rows())); }
  platform::Point cursor() const { return fake_->cursorPos(); }

  // The frame drawn around what a test found, if one shows.
  static QRect foundFrame() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "找到的位置" && w->isVisible()) return w->geometry();
    }
    return {};
  }

  void addColumns() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("expected");
  }

 private slots:
  void init() {
    freshRig();
    fake_->setScreenImage(testing::MakeBmp(640, 480, testing::DmScene));
    fake_->setScreenSize({640, 480});
  }

  void cleanup() {
    window_.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "找到的位置") w->close();
    }
  }

  void rowsOfTheAddButtons_data() {
    addColumns();
    QTest::newRow("picture, whole screen") << "找图_前台" << Settings{} << "找图" << ",找图,p.bmp,M90-0,0,0,0";
    QTest::newRow("picture, region and actions")
        << "找图_前台"
        << Settings{"编辑框_相似度=85", "单选框_找图_区域=1", "编辑框_矩形_左=10", "编辑框_矩形_上=20",
                    "编辑框_矩形_右=110", "编辑框_矩形_下=220", "组合框_找图_成功=鼠标动作", "组合框_鼠标_按键=右键",
                    "组合框_鼠标_动作=双击", "编辑框_偏移X=3", "编辑框_偏移Y=-4", "组合框_找图_失败=跳到书签",
                    "编辑框_失败书签=x"}
        << "找图" << ",找图,p.bmp,M85-10,20,110,220,鼠标:右键双击;偏移:3,-4;,书签:x";
    QTest::newRow("colour") << "找色_前台" << Settings{"编辑框1=ff0000"} << "找色" << ",找色,ff0000,90-0,0,0,0";
    QTest::newRow("colour, region, cursor move")
        << "找色_前台"
        << Settings{"编辑框1=ff0000-101010", "编辑框_相似度=80", "单选框_找图_区域=1", "编辑框_矩形_左=1",
                    "编辑框_矩形_上=2", "编辑框_矩形_右=3", "编辑框_矩形_下=4", "组合框_找图_成功=鼠标移动"}
        << "找色" << ",找色,ff0000-101010,80-1,2,3,4,鼠标移动;偏移:0,0;";
    QTest::newRow("multi-point colour") << "多点找色_前台" << Settings{"编辑框1=ff0000", "编辑框2=1|2|00ff00"}
                                        << "多点找色" << ",多点找色,{ff0000}{1|2|00ff00},90-0,0,0,0";
    QTest::newRow("text, initial boxes") << "找字_前台" << Settings{"编辑框_目标=确定"} << "找字"
                                         << ",找字,确定,100||000000-000000||0,0,0,0";
    QTest::newRow("text, region read as numbers")
        << "找字_前台"
        << Settings{"编辑框_目标=确定", "编辑框_矩形_左=5", "编辑框_矩形_上=", "编辑框_矩形_右=x", "编辑框_矩形_下=100",
                    "编辑框_相识度=95", "编辑框_色彩=ffffff-101010", "组合框_找图_成功=跳到书签", "编辑框_成功书签=a"}
        << "找字" << ",找字,确定,95||ffffff-101010||5,0,0,100,书签:a";
    QTest::newRow("bind a library, the slot as typed") << "字库" << Settings{"编辑框_文件名=字库.txt", "编辑框_ID= 3"}
                                                       << "绑定字库" << ",绑定字库,字库.txt, 3";
    QTest::newRow("choose a library, the slot as a number") << "字库" << Settings{"编辑框_ID_1= 3"} << "置当前字库"
                                                            << ",置字库,3";
  }

  void rowsOfTheAddButtons() {
    QFETCH(QString, node);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    ui::EditorPanel* panel = open(node);
    QVERIFY(panel);
    testing::ApplySettings(panel, settings);
    QPushButton* b = button(panel, qPrintable(pressed));
    QVERIFY2(b && b->isVisibleTo(panel), qPrintable(pressed));
    b->click();
    QCOMPARE(rows(), expected);
    QCOMPARE(dialogs_->messages, Strings{});
  }

  void checksAndTheirMessages_data() {
    addColumns();
    const QString range = "字库的序号,取值为0-9,目前最多支持10个字库";
    QTest::newRow("slot 10") << "字库" << Settings{"编辑框_文件名=字库.txt", "编辑框_ID=10"} << "绑定字库"
                             << "信息：|" + range;
    QTest::newRow("slot -1") << "字库" << Settings{"编辑框_ID_1=-1"} << "置当前字库" << "信息：|" + range;
    QTest::newRow("no such library") << "字库" << Settings{"编辑框_文件名=无.txt"} << "绑定字库"
                                     << "信息：|项目目录下data文件夹内不存在该字库！\r\n请将字库放于data文件夹内！";
    QTest::newRow("no library name") << "字库" << Settings{} << "绑定字库"
                                     << "信息：|项目目录下data文件夹内不存在该字库！\r\n请将字库放于data文件夹内！";
  }

  void checksAndTheirMessages() {
    QFETCH(QString, node);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    ui::EditorPanel* panel = open(node);
    testing::ApplySettings(panel, settings);
    button(panel, qPrintable(pressed))->click();
    QCOMPARE(rows(), QString());
    QCOMPARE(dialogs_->messages, Strings{expected.toStdString()});
  }

  // Before any picture was saved or read, the picture panel adds nothing
  // and tests nothing.
  void pictureButtonsWithoutAPicture() {
    ui::EditorPanel* panel = open("找图_前台", false);
    button(panel, "找图")->click();
    button(panel, "测试")->click();
    QCOMPARE(rows(), QString());
    QCOMPARE(dialogs_->messages, (Strings{"错误|文件不存在\r\n", "错误|图片文件不存在\r\n"}));
  }

  // After "找字" the colour box is empty: the next row carries no colour.
  void textRowEmptiesTheColour() {
    ui::EditorPanel* panel = open("找字_前台");
    testing::ApplySettings(panel, {"编辑框_目标=确定"});
    button(panel, "找字")->click();
    QCOMPARE(panel->findChild<QLineEdit*>("编辑框_色彩")->text(), QString());
    button(panel, "找字")->click();
    QCOMPARE(rows(), QStringLiteral(",找字,确定,100||000000-000000||0,0,0,0|,找字,确定,100||||0,0,0,0"));
  }

  void searchTests_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");  // the message or question, the time left out
    QTest::addColumn<QRect>("frame");      // around what was found; empty for none
    QTest::addColumn<bool>("restored");    // the editor shown again afterwards
    const QString found = "找色成功 耗时N毫秒\r\n坐标:200,300\r\n鼠标是否移动过去";
    QTest::newRow("colour found, the pointer moved")
        << "找色_前台" << Settings{"编辑框1=ff0000"} << true << "测试找色|" + found << QRect(197, 297, 7, 7) << true;
    QTest::newRow("colour found, the pointer stays") << "找色_前台" << Settings{"编辑框1=ff0000"} << false
                                                     << "测试找色|" + found << QRect(197, 297, 7, 7) << true;
    QTest::newRow("colour within the similarity") << "找色_前台" << Settings{"编辑框1=e81010"} << true
                                                  << "测试找色|" + found << QRect(197, 297, 7, 7) << true;
    QTest::newRow("colour not in the region")
        << "找色_前台"
        << Settings{"编辑框1=ff0000", "单选框_找图_区域=1", "编辑框_矩形_左=0", "编辑框_矩形_上=0", "编辑框_矩形_右=200",
                    "编辑框_矩形_下=480"}
        << true << "测试找色|找色失败 耗时N毫秒" << QRect() << true;
    // A reply that is no point: the editor stays minimised.
    QTest::newRow("colour description not read") << "找色_前台" << Settings{"编辑框1=red"} << true
                                                 << "测试找色|找色失败 耗时N毫秒" << QRect() << false;
    QTest::newRow("multi-point colour found") << "多点找色_前台" << Settings{"编辑框1=ff0000", "编辑框2=2|1|00ff00"}
                                              << true << "测试找色|" + found << QRect(197, 297, 7, 7) << true;
    QTest::newRow("multi-point colour not there") << "多点找色_前台" << Settings{"编辑框1=ff0000", "编辑框2=2|1|0000ff"}
                                                  << true << "测试找色|找色失败 耗时N毫秒" << QRect() << true;
    QTest::newRow("picture found") << "找图_前台" << Settings{} << true
                                   << "测试找图|找图成功 耗时N毫秒\r\n坐标:400,100\r\n鼠标是否移动过去"
                                   << QRect(397, 97, 10, 9) << true;
    QTest::newRow("picture not in the region")
        << "找图_前台"
        << Settings{"单选框_找图_区域=1", "编辑框_矩形_左=401", "编辑框_矩形_上=0", "编辑框_矩形_右=640",
                    "编辑框_矩形_下=480"}
        << true << "测试找图|找图失败 耗时N毫秒" << QRect() << true;
  }

  void searchTests() {
    QFETCH(QString, node);
    QFETCH(Settings, settings);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    QFETCH(QRect, frame);
    QFETCH(bool, restored);
    ui::EditorPanel* panel = open(node);
    testing::ApplySettings(panel, settings);
    fake_->setCursorPos(1, 1);
    dialogs_->yes_no.push_back(yes);
    button(panel, "测试")->click();
    std::vector<std::string> said = Untimed(frame.isEmpty() ? dialogs_->messages : dialogs_->questions);
    QCOMPARE(said, Strings{message.toStdString()});
    QCOMPARE(foundFrame(), frame);
    platform::Point moved = frame.isEmpty() || !yes ? platform::Point{1, 1} : platform::Point{frame.x() + 3, frame.y() + 3};
    QCOMPARE(cursor().x, moved.x);
    QCOMPARE(cursor().y, moved.y);
    QCOMPARE(window_->editor()->isMinimized(), !restored);
    QCOMPARE(rows(), QString());  // tests never add rows
  }

  // The text test asks for the library and colour once (and again when
  // "重设置" is ticked), keeps them in the project's settings, and reports
  // in untitled messages.
  void textTest() {
    ui::EditorPanel* panel = open("找字_前台");
    auto test = [&] { button(panel, "测试找字")->click(); };
    auto* ask_again = panel->findChild<QCheckBox*>("重设置");
    IniFile settings(project_->path() / "配置.ini");

    // Cancelled at the second question: the library name is kept already.
    dialogs_->texts = {"字库.txt", std::nullopt};
    test();
    QCOMPARE(dialogs_->questions, (Strings{"输入字库|", "色彩描述|"}));
    QCOMPARE(dialogs_->prompts, (Strings{"请将字库放于data文件夹内！\r\n输入字库名，例如 字库.txt",
                                         "请输入色彩描述\r\n色彩描述为大漠工具制做字库时的色描述"}));
    QCOMPARE(settings.read("字库配置", "文件名"), std::string("字库.txt"));
    QCOMPARE(settings.read("字库配置", "色彩描述"), std::string());
    QCOMPARE(dialogs_->messages, Strings{});

    // Asked again while "重设置" is ticked, which is then cleared.
    ask_again->setChecked(true);
    dialogs_->questions.clear();
    dialogs_->texts = {"字库.txt", "000000-101010"};
    test();
    QCOMPARE(dialogs_->questions, (Strings{"输入字库|字库.txt", "色彩描述|"}));
    QCOMPARE(settings.read("字库配置", "色彩描述"), std::string("000000-101010"));
    QVERIFY(!ask_again->isChecked());
    QCOMPARE(dialogs_->messages, Strings{"信息：|没有输入要查找的字"});

    // Found, and the pointer moved; not found; the library slot emptied
    // after each test.
    dialogs_->questions.clear();
    dialogs_->messages.clear();
    testing::ApplySettings(panel, {"编辑框_目标=确定"});
    dialogs_->yes_no = {true};
    test();
    QCOMPARE(dialogs_->questions, Strings{"测试找图|找字成功 坐标:50,60\r\n鼠标是否移动过去"});
    QCOMPARE(cursor().x, 50);
    QVERIFY(!window_->session().engine().dm().UseDict(9));
    testing::ApplySettings(panel, {"编辑框_目标=定确"});
    test();
    const std::string library = "\r\n当前字库:字库.txt\r\n当前色彩描述:000000-101010";
    QCOMPARE(dialogs_->messages, Strings{"信息：|没找到" + library});
    // The test's region: four zeros are the whole screen, others a part.
    testing::ApplySettings(panel, {"编辑框_目标=确定", "编辑框_矩形_左=51", "编辑框_矩形_右=640", "编辑框_矩形_下=480"});
    test();
    QCOMPARE(dialogs_->messages.back(), "信息：|没找到" + library);

    // A library that is not there, or cannot be read.
    for (const char* file : {"无.txt", "bad.txt"}) {
      ask_again->setChecked(true);
      dialogs_->texts = {file, "000000-101010"};
      test();
    }
    QCOMPARE(Strings(dialogs_->messages.end() - 2, dialogs_->messages.end()),
             (Strings{"信息：|该字库不存在\r\n当前字库:无.txt\r\n当前色彩描述:000000-101010",
                      "信息：|加载字库失败\r\n当前字库:bad.txt\r\n当前色彩描述:000000-101010"}));
    QCOMPARE(rows(), QString());
  }

  // The remembered library and colour come from the project's settings
  // when the panel is made.
  void textTestRemembersAcrossTheEditor() {
    IniFile settings(project_->path() / "配置.ini");
    settings.write("字库配置", "文件名", (project_->path() / "data" / "字库.txt").string());  // a full path
    settings.write("字库配置", "色彩描述", "000000-050505");
    ui::EditorPanel* panel = open("找字_前台");
    testing::ApplySettings(panel, {"编辑框_目标=确定"});
    dialogs_->yes_no = {false};
    button(panel, "测试找字")->click();
    QCOMPARE(dialogs_->questions, Strings{"测试找图|找字成功 坐标:50,60\r\n鼠标是否移动过去"});
  }
};

QUILLON_GUI_TEST(DmPanelsTest)

#include "dm_panels_test.moc"
