#include "runner/commands/input_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "support/runner_fixture.h"
#include "support/wait_until.h"

namespace quillon {
namespace {

using testing::Row;
using Log = std::vector<std::string>;
using Commands = testing::RunnerTest;

TEST_F(Commands, ForegroundRowsUseTheActiveInput) {
  desktop.setCursorPos(50, 60);
  desktop.clearLog();
  script({
      Row({"", "鼠标动作", "100", "200", "左键", "单击"}),  // clicks where the cursor is
      Row({"", "键盘", "Tab键", "无", "单击"}),
      Row({"", "键盘", "A键", "Shift", "单击"}),
      Row({"", "键盘", "什么键", "无", "按下"}),
      Row({"", "鼠标移动", "7", "8"}),
      Row({"", "相对移动", "-2", "3"}),
      Row({"", "鼠标移动", "1", "1", "", "", "真"}),  // background: no move
  });
  run();
  EXPECT_EQ(desktop.log(), (Log{"mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0", "keyEvent 9 down", "wait 0",
                                "keyEvent 9 up", "keyEvent 16 down", "keyEvent 65 down", "keyEvent 16 up",
                                "keyEvent 65 up", "keyEvent 0 down", "setCursorPos 7,8", "setCursorPos 5,11"}));
}

TEST_F(Commands, BackgroundRowsPostToTheBoundWindow) {
  desktop.addWindow(7, {{0, 0, 300, 300}, {10, 30}, "", "", {}});
  runner.setBoundWindow(7);
  desktop.setCursorPos(40, 50);
  desktop.clearLog();
  script({
      Row({"", "鼠标动作", "", "", "中键", "上滚", "真"}),
      Row({"", "鼠标动作", "5", "6", "左键", "按下", "真"}),
      Row({"", "键盘", "A键", "Ctrl", "单击", "", "真"}),
  });
  run();
  EXPECT_EQ(desktop.log(), (Log{"post 7 0x200 0x2 0x320028", "post 7 0x207 0x10 0x320028",
                                "post 7 0x20a 0x780010 0x500032", "post 7 0x200 0x2 0x320028",
                                "post 7 0x208 0x0 0x320028", "post 7 0x200 0x2 0x60005", "post 7 0x201 0x1 0x60005",
                                "post 7 0x104 0x11 0x0", "wait 50", "post 7 0x100 0x41 0x0", "wait 10",
                                "post 7 0x105 0x11 0x0", "wait 10", "post 7 0x101 0x41 0x0"}));
}

TEST_F(Commands, TypingCommandsTakeTheTextFromAVariable) {
  script({
      Row({"", "变量赋值", "t", "1+1"}),
      Row({"", "DD驱动"}),
      Row({"", "字符输入", "t"}),       // SendKeys whatever the mode
      Row({"", "DD字符输入", "t"}),     // mode 1: the DD component types
      Row({"", "大漠字符输入", "t"}),   // not mode 3: nothing
      Row({"", "字符输入", "unset"}),
  });
  run();
  EXPECT_EQ(desktop.log(), (Log{"typeUnicode U+0031", "typeUnicode U+002B", "typeUnicode U+0031"}));
  EXPECT_EQ(dd.calls, (Log{"type 1+1"}));
  EXPECT_TRUE(dm.calls.empty());
}

TEST_F(Commands, AStopEndsALongTypingRowBetweenItsStrokes) {
  // More than a billion strokes, and 100 000 characters 50 ms apart.
  std::string repeats;
  while (repeats.size() < (1 << 20)) repeats += "{a 9999}";
  struct {
    const char* command;
    std::string text;
    const char* stroke;
  } cases[] = {{"字符输入", repeats, "typeUnicode"}, {"字符输入2", std::string(100000, 'a'), "keyEvent 65 up"}};
  desktop.real_waits = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    script({Row({"", "变量赋值", "t", c.text}), Row({"", c.command, "t"}), Row({"", "变量赋值", "after", "1"})});
    desktop.clearLog();
    runner.StartRun();
    ASSERT_TRUE(testing::WaitUntil([&] { return !desktop.log(c.stroke).empty(); })) << "the typing did not start";
    runner.StopRun();
    ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(20))) << "the typing did not stop";
    EXPECT_LT(desktop.log(c.stroke).size(), 100000u);
    EXPECT_EQ(runner.variables().get("after"), "");
  }
}

TEST_F(Commands, SwitchingTheInputComponent) {
  tianshi.can_enable = false;
  script({
      Row({"", "DD驱动"}),
      Row({"", "鼠标移动", "1", "2"}),
      Row({"", "DD驱动"}),
      Row({"", "天使"}),  // fails: the mode stays DD
      Row({"", "相对随机", "0", "0"}),
      Row({"", "正常鼠键"}),
      Row({"", "鼠标移动", "3", "4"}),
      Row({"", "大漠"}),
  });
  run();
  EXPECT_EQ(dd.enable_calls, 1);
  EXPECT_EQ(dd.calls, (Log{"moveTo 1,2", "moveBy 0,0"}));
  EXPECT_EQ(dialogs.messages, (Log{"信息：|天使启用失败"}));
  EXPECT_EQ(desktop.log(), (Log{"setCursorPos 3,4"}));
  EXPECT_EQ(runner.inputMode(), input::InputMode::Dm);
  run();  // every run starts with normal input
  EXPECT_EQ(dm.enable_calls, 1);
}

TEST_F(Commands, RandomMoveStaysWithinItsLimits) {
  script({Row({"", "相对随机", "3", "-2"})});
  const CommandHandler* handler = runner.commands().lookup("相对随机");
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 400; ++i) {
    desktop.setCursorPos(100, 100);
    (*handler)(0);
    platform::Point p = desktop.cursorPos();
    ASSERT_LE(std::abs(p.x - 100), 3);
    ASSERT_LE(std::abs(p.y - 100), 2);
    seen.insert({p.x, p.y});
  }
  EXPECT_GT(seen.size(), 20u);  // every offset from -3 to 3 and -2 to 2 turns up
}

TEST_F(Commands, TrackMoveWithoutDelayJumpsToTheTarget) {
  desktop.setCursorPos(10, 10);
  desktop.clearLog();
  script({Row({"", "轨迹移动", "310", "10", "0"}), Row({"", "轨迹移动", "5", "5", "", "", "真"})});
  run();
  EXPECT_EQ(desktop.log(), (Log{"setCursorPos 310,10"}));
}

TEST_F(Commands, TrackMoveTakesCurvedStepsThatStop) {
  desktop.setCursorPos(10, 10);
  desktop.clearLog();
  script({Row({"", "轨迹移动", "310", "10", "5"})});
  run();
  Log waits = desktop.log("wait");
  Log moves = desktop.log("setCursorPos");
  EXPECT_EQ(waits.size(), moves.size());
  EXPECT_EQ(waits.front(), "wait 5");
  EXPECT_GT(moves.size(), 40u);
  EXPECT_LT(moves.size(), 200u);

  // Stopping ends the track after the step in progress.
  runner.commands().add("stop", [&](int32_t) { return -1; });
  desktop.real_waits = true;
  desktop.setCursorPos(10, 10);
  script({Row({"", "轨迹移动", "1500", "900", "20"})});
  desktop.clearLog();
  runner.StartRun();
  ASSERT_TRUE(testing::WaitUntil([&] { return !desktop.log("setCursorPos").empty(); }));
  runner.StopRun();
  size_t moved = desktop.log("setCursorPos").size();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(20)));
  EXPECT_LE(desktop.log("setCursorPos").size(), moved + 1);
}

TEST(TrackPoints, AccelerateThenBrakeAlongACurve) {
  std::mt19937 random(42);
  for (int round = 0; round < 20; ++round) {
    std::vector<platform::Point> points = TrackPoints({10, 10}, {310, 10}, random);
    ASSERT_GT(points.size(), 30u);
    auto step = [&](size_t i) { return std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y); };
    double start = step(0) + step(1), middle = step(points.size() / 2) + step(points.size() / 2 + 1);
    EXPECT_GT(middle, start);
    for (const platform::Point& p : points) EXPECT_TRUE(p.x != 0 && p.y != 0);
  }
  EXPECT_TRUE(TrackPoints({5, 5}, {5, 5}, random).empty());
  // Far-away targets neither overflow nor exhaust memory.
  EXPECT_FALSE(TrackPoints({0, 0}, {2147483647, -2147483647}, random).empty());
}

}  // namespace
}  // namespace quillon
