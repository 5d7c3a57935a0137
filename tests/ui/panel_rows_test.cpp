// The rows the command editor's input, flow and variable panels add, on real
// widgets under an X server of the test's own.

#include "support/gui_tests.h"
#include "support/panel_rig.h"

using namespace quillon;
using testing::Row;
using testing::Settings;

class PanelRowsTest : public QObject, protected testing::PanelRig {
  Q_OBJECT

 private slots:
  void init() { freshRig(); }
  void cleanup() { window_.reset(); }

  // Every button of the mouse, keyboard, flow, variable and calculation
  // panels adds the row its controls give, without a message.
  void buttonsAddTheirRows_data() {
    addRows_columns();

    const Settings point = {"编辑框_鼠标坐标_X=10", "编辑框_鼠标坐标_Y=20"};
    QTest::addRow("mouse: %s", "move") << "鼠标/前台" << false << point << "按钮_移动" << ",鼠标移动,10,20";
    QTest::addRow("mouse: %s", "track") << "鼠标/前台" << false << point + Settings{"编辑框1=8"} << "按钮_移动1" << ",轨迹移动,10,20,8";
    QTest::addRow("mouse: %s", "track, default speed") << "鼠标/前台" << false << point << "按钮_移动1" << ",轨迹移动,10,20,5";
    QTest::addRow("mouse: %s", "action where the cursor is")
        << "鼠标/前台" << false << point + Settings{"组合框_鼠标_按键=右键", "组合框_鼠标_动作=双击"} << "按钮_动作"
        << ",鼠标动作,,,右键,双击";
    QTest::addRow("mouse: %s", "action in the bound window") << "鼠标/后台" << true << point << "按钮_动作"
                                                << ",鼠标动作,10,20,左键,单击,真";
    QTest::addRow("mouse: %s", "relative") << "鼠标/前台" << false << Settings{"编辑框_相对坐标_X=3", "编辑框_相对坐标_Y=-4"}
                              << "相对移动" << ",相对移动,3,-4";
    QTest::addRow("mouse: %s", "random") << "鼠标/前台" << false << Settings{"编辑框_相对随机_X=5", "编辑框_相对随机_Y=6"}
                            << "添加相对随机指令" << ",相对随机,5,6";
    QTest::addRow("mouse: %s", "empty boxes stay empty") << "鼠标/前台" << false << Settings{} << "按钮_移动" << ",鼠标移动";

    QTest::addRow("keyboard: %s", "click") << "键盘/前台" << false << Settings{"编辑框_键=A键"} << "按钮_单击" << ",键盘,A键,无,单击";
    QTest::addRow("keyboard: %s", "press") << "键盘/前台" << false << Settings{"编辑框_键=回车键"} << "按钮_按下" << ",键盘,回车键,无,按下";
    QTest::addRow("keyboard: %s", "release, background") << "键盘/后台" << true << Settings{"编辑框_键=Tab键"} << "按钮_松开"
                                          << ",键盘,Tab键,无,松开,,真";
    QTest::addRow("keyboard: %s", "with Ctrl") << "键盘/前台" << false << Settings{"组合框_按键_功能键=Ctrl", "编辑框_键=C键"}
                               << "按钮_单击" << ",键盘,C键,Ctrl,单击";
    QTest::addRow("keyboard: %s", "typing") << "键盘/前台" << false << Settings{"编辑框1=t"} << "字符输入" << ",字符输入,t";
    QTest::addRow("keyboard: %s", "DD typing") << "键盘/前台" << false << Settings{"编辑框2=t"} << "DD字符输入" << ",DD字符输入,t";
    QTest::addRow("keyboard: %s", "typing 2") << "键盘/前台" << false << Settings{"编辑框3=t"} << "字符输入2" << ",字符输入2,t";
    QTest::addRow("keyboard: %s", "Dm typing") << "键盘/前台" << false << Settings{"编辑框4=t"} << "大漠字符输入" << ",大漠字符输入,t";
    QTest::addRow("keyboard: %s", "TianShi typing") << "键盘/后台" << true << Settings{"编辑框5=t"} << "天使字符输入"
                                    << ",天使字符输入,t";

    QTest::addRow("flow: %s", "wait") << "功能/功能1" << false << Settings{"编辑框_等待=1.5"} << "等待" << ",等待,1.5,毫秒";
    QTest::addRow("flow: %s", "wait seconds") << "功能/功能1" << false << Settings{"编辑框_等待=3", "组合框_时间单位=秒"} << "等待"
                                  << ",等待,3,秒";
    QTest::addRow("flow: %s", "bookmark") << "功能/功能1" << false << Settings{"编辑框_置书签=loop"} << "书签" << "loop";
    QTest::addRow("flow: %s", "jump") << "功能/功能1" << false << Settings{"编辑框_到书签=loop"} << "跳到书签" << ",跳到书签,loop";
    QTest::addRow("flow: %s", "jump back") << "功能/功能1" << false << Settings{} << "跳回原位" << ",跳回原位";
    QTest::addRow("flow: %s", "counter of nothing") << "功能/功能1" << false << Settings{} << "执行次数判断" << ",累加判断,0,<,假";
    QTest::addRow("flow: %s", "counter") << "功能/功能1" << false
                             << Settings{"编辑框_目标数值=3", "单选框_累加_等于=1", "选择框_达标清零=1", "编辑框_条件书签=top"}
                             << "执行次数判断" << ",累加判断,3,=,真,top";
    QTest::addRow("flow: %s", "counter greater") << "功能/功能1" << false << Settings{"编辑框_目标数值=7", "单选框_累加_大于=1"}
                                     << "执行次数判断" << ",累加判断,7,>,假";

    for (const char* name : {"鼠键DD驱动", "天使", "大漠", "正常鼠键"}) {
      QString command = QString(name) == "鼠键DD驱动" ? "DD驱动" : name;
      QTest::addRow("variable: %s", name) << "功能/功能2" << false << Settings{} << QString(name) << "," + command;
    }
    QTest::addRow("variable: %s", "global delay") << "功能/功能2" << false << Settings{"编辑框1=200"} << "全局延时" << ",全局延时,200";
    QTest::addRow("variable: %s", "assign the clipboard") << "功能/功能2" << false << Settings{"编辑框_变量1=v"} << "赋值"
                                          << ",变量赋值,v,#取剪辑版";
    QTest::addRow("variable: %s", "assign a text") << "功能/功能2" << false << Settings{"编辑框_变量1=v", "组合框_变量值=你好"} << "赋值"
                                   << ",变量赋值,v,你好";
    QTest::addRow("variable: %s", "test") << "功能/功能2" << false
                          << Settings{"编辑框_变量2=v", "组合框_条件=≠", "编辑框_条件内容=3", "编辑框_条件书签=b"} << "判断"
                          << ",变量判断,v,≠,3,b";
    QTest::addRow("variable: %s", "to the clipboard") << "功能/功能2" << false << Settings{"编辑框_变量3=v"} << "变量内容置到剪辑版"
                                      << ",变量置剪辑版,v";

    QTest::addRow("calc: %s", "time") << "功能/功能3" << false << Settings{"编辑框_变量_1=t"} << "取电脑时间" << ",取电脑时间,t";
    QTest::addRow("calc: %s", "assign 1") << "功能/功能3" << false
                              << Settings{"编辑框_变量_2_1=a", "编辑框_变量_2_2=b", "组合框1=+", "编辑框_数值=3"} << "赋值1"
                              << ",赋值1,a,+,b,3";
    QTest::addRow("calc: %s", "assign 2") << "功能/功能3" << false
                              << Settings{"编辑框_变量_3_1=a", "编辑框_变量_3_2=b", "组合框2=+", "编辑框_变量_3_3=c"}
                              << "赋值2" << ",赋值2,a,b,+,c";
    QTest::addRow("calc: %s", "compare variables")
        << "功能/功能3" << false
        << Settings{"编辑框_变量_4_1=h", "组合框3=≠", "编辑框_变量_4_2=l", "编辑框_变量_4_3=9", "编辑框_条件书签=x"}
        << "变量对比" << ",变量对比,h,≠,l,x,变量";
    QTest::addRow("calc: %s", "compare with a number")
        << "功能/功能3" << false << Settings{"编辑框_变量_4_1=h", "编辑框_变量_4_2=l", "编辑框_变量_4_3=9", "单选框2=1"}
        << "变量对比" << ",变量对比,h,>,9,,数值";
  }

  void buttonsAddTheirRows() {
    QFETCH(QString, pick);
    QFETCH(bool, background);
    QFETCH(Settings, settings);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    check(pick, background, settings, pressed, expected);
    QVERIFY(dialogs_->messages.empty());
  }

  // A wait of nothing adds no row and says what is missing.
  void emptyWaitSaysWhatIsMissing() {
    for (const char* nothing : {"0", "-5", "abc", ""}) {
      dialogs_->messages.clear();
      check("功能/功能1", false, {QString("编辑框_等待=") + nothing}, "等待", "");
      QCOMPARE(dialogs_->messages, std::vector<std::string>{"提示|请填写等待时长（大于 0 的数）"});
    }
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
};

QUILLON_GUI_TEST(PanelRowsTest)

#include "panel_rows_test.moc"
