// The TianShi and Dm objects as the script's rows drive them, on the
// recording desktop.

#include <gtest/gtest.h>

#include "platform/fake/fake_desktop.h"
#include "platform/null/null_desktop.h"
#include "plugins/program_engine.h"

namespace quillon {
namespace {

using testing::ProgramEngine;
using testing::Row;
using Log = std::vector<std::string>;

int TotalWait(const Log& log) {
  int total = 0;
  for (const std::string& line : log) {
    if (line.rfind("wait ", 0) == 0) total += std::stoi(line.substr(5));
  }
  return total;
}

class ObjectComponents : public ::testing::TestWithParam<const char*> {
 protected:
  ObjectComponents() { desktop.real_waits = false; }

  // Runs the rows after the row that switches to the component under test,
  // the cursor at (50, 60); the desktop calls they made.
  Log run(std::vector<ScriptRow> rows) {
    rows.insert(rows.begin(), Row({"", GetParam()}));
    desktop.setCursorPos(50, 60);
    desktop.clearLog();
    program.run(std::move(rows));
    EXPECT_EQ(program.dialogs.messages, Log{});
    return desktop.log();
  }

  platform::FakeDesktop desktop;
  ProgramEngine program{desktop};
};

TEST_P(ObjectComponents, EveryRowKindMakesTheObjectsCallsAndWaits) {
  struct Case {
    const char* name;
    ScriptRow row;
    Log expected;
  } cases[] = {
      {"move", Row({"", "鼠标移动", "7", "8"}), {"setCursorPos 7,8"}},
      {"relative move", Row({"", "相对移动", "-2", "3"}), {"setCursorPos 48,63"}},
      {"left click", Row({"", "鼠标动作", "", "", "左键", "单击"}), {"mouseEvent 0x2 0", "mouseEvent 0x4 0"}},
      {"left double click",
       Row({"", "鼠标动作", "", "", "左键", "双击"}),
       {"mouseEvent 0x2 0", "mouseEvent 0x4 0", "mouseEvent 0x2 0", "mouseEvent 0x4 0"}},
      {"left press", Row({"", "鼠标动作", "", "", "左键", "按下"}), {"mouseEvent 0x2 0"}},
      {"left release", Row({"", "鼠标动作", "", "", "左键", "放开"}), {"mouseEvent 0x4 0"}},
      {"left wheel", Row({"", "鼠标动作", "", "", "左键", "上滚"}), {}},
      {"right click", Row({"", "鼠标动作", "", "", "右键", "单击"}), {"mouseEvent 0x8 0", "mouseEvent 0x10 0"}},
      {"right double click",
       Row({"", "鼠标动作", "", "", "右键", "双击"}),
       {"mouseEvent 0x8 0", "mouseEvent 0x10 0", "wait 50", "mouseEvent 0x8 0", "mouseEvent 0x10 0"}},
      {"right press", Row({"", "鼠标动作", "", "", "右键", "按下"}), {"mouseEvent 0x8 0"}},
      {"right release", Row({"", "鼠标动作", "", "", "右键", "放开"}), {"mouseEvent 0x10 0"}},
      {"middle click", Row({"", "鼠标动作", "", "", "中键", "单击"}), {"mouseEvent 0x20 0", "mouseEvent 0x40 0"}},
      {"middle double click",
       Row({"", "鼠标动作", "", "", "中键", "双击"}),
       {"mouseEvent 0x20 0", "mouseEvent 0x40 0", "wait 50", "mouseEvent 0x20 0", "mouseEvent 0x40 0"}},
      {"middle press", Row({"", "鼠标动作", "", "", "中键", "按下"}), {}},
      {"wheel up", Row({"", "鼠标动作", "", "", "中键", "上滚"}), {"mouseEvent 0x800 120"}},
      {"wheel down", Row({"", "鼠标动作", "", "", "中键", "下滚"}), {"mouseEvent 0x800 -120"}},
      {"key click", Row({"", "键盘", "A键", "无", "单击"}), {"keyEvent 65 down", "keyEvent 65 up"}},
      {"key press", Row({"", "键盘", "A键", "无", "按下"}), {"keyEvent 65 down"}},
      {"key release", Row({"", "键盘", "A键", "无", "松开"}), {"keyEvent 65 up"}},
      {"key with a modifier",
       Row({"", "键盘", "A键", "Ctrl", "单击"}),
       {"keyEvent 17 down", "wait 100", "keyEvent 65 down", "wait 100", "keyEvent 65 up", "wait 100",
        "keyEvent 17 up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run({c.row}), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(TianShiAndDm, ObjectComponents, ::testing::Values("天使", "大漠"));

class ComponentTyping : public ::testing::Test {
 protected:
  ComponentTyping() { desktop.real_waits = false; }

  Log type(const char* component, const char* row, const std::string& text) {
    desktop.clearLog();
    program.run({Row({"", "变量赋值", "t", text}), Row({"", component}), Row({"", row, "t"})});
    return desktop.log();
  }

  platform::FakeDesktop desktop;
  ProgramEngine program{desktop};
};

TEST_F(ComponentTyping, TianShiTypesEachCharacterAndWaits50) {
  // Five characters, CR LF counting as one: 250 ms of waits.
  Log log = type("天使", "天使字符输入", "a中 B\r\n");
  EXPECT_EQ(log, (Log{"typeUnicode U+0061", "wait 50", "typeUnicode U+4E2D", "wait 50", "typeUnicode U+0020",
                      "wait 50", "typeUnicode U+0042", "wait 50", "typeUnicode U+000D", "wait 50"}));
  EXPECT_EQ(TotalWait(log), 250);
}

TEST_F(ComponentTyping, DmTypesEachByteByItsTableAndWaits150) {
  Log log = type("大漠", "大漠字符输入", "aA! 中");
  EXPECT_EQ(log, (Log{// "a": plain A key
                      "keyEvent 65 down", "keyEvent 65 up", "wait 150",
                      // "A" and "!": with Shift
                      "keyEvent 16 down", "keyEvent 65 down", "keyEvent 65 up", "keyEvent 16 up", "wait 150",
                      "keyEvent 16 down", "keyEvent 49 down", "keyEvent 49 up", "keyEvent 16 up", "wait 150",
                      // the space types nothing
                      "wait 150",
                      // "中" is D6 D0: two bytes with negative codes
                      "keyEvent -42 down", "keyEvent -42 up", "wait 150", "keyEvent -48 down", "keyEvent -48 up",
                      "wait 150"}));
}

TEST_F(ComponentTyping, ComponentTypingActsOnlyInItsOwnMode) {
  EXPECT_EQ(type("大漠", "天使字符输入", "abc"), Log{});
  EXPECT_EQ(type("天使", "大漠字符输入", "abc"), Log{});
}

TEST(ComponentModes, EveryRunStartsWithNormalInput) {
  platform::FakeDesktop desktop;
  desktop.real_waits = false;
  ProgramEngine program(desktop);
  const Log normal_click = {"mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0"};
  ScriptRow click = Row({"", "鼠标动作", "", "", "左键", "单击"});

  program.run({Row({"", "大漠"})});
  EXPECT_EQ(program.mode(), input::InputMode::Dm);
  desktop.clearLog();
  program.run({click});
  EXPECT_EQ(desktop.log(), normal_click);

  desktop.clearLog();
  program.run({Row({"", "天使"}), Row({"", "正常鼠键"}), click});
  EXPECT_EQ(desktop.log(), normal_click);
  EXPECT_EQ(program.dialogs.messages, Log{});
}

TEST(ComponentModes, DmIsAvailableFromStartUpWhenThereIsADisplay) {
  platform::FakeDesktop desktop;
  ProgramEngine program(desktop);
  EXPECT_TRUE(program.engine.dm().enabled());
  EXPECT_EQ(program.mode(), input::InputMode::Normal);
  program.run({Row({"", "大漠"})});
  EXPECT_EQ(program.mode(), input::InputMode::Dm);
  EXPECT_EQ(program.dialogs.messages, Log{});
}

TEST(ComponentModes, WithoutADisplayTianShiAndDmCannotStart) {
  platform::NullDesktop desktop;
  ProgramEngine program(desktop);
  EXPECT_FALSE(program.engine.dm().enabled());
  program.run({Row({"", "天使"}), Row({"", "大漠"})});
  EXPECT_EQ(program.dialogs.messages, (Log{"信息：|天使启用失败", "信息：|大漠启用失败"}));
  EXPECT_EQ(program.mode(), input::InputMode::Normal);
  EXPECT_FALSE(program.engine.dm().FindColorE({0, 0, 10, 10}, "FFFFFF", 1.0, 0).found());
  EXPECT_FALSE(program.engine.dm().SetDict(0, "font.txt"));
}

}  // namespace
}  // namespace quillon
