#include "input/input_ops.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_desktop.h"
#include "support/recording_component.h"

namespace quillon::input {
namespace {

using Log = std::vector<std::string>;
using testing::RecordingComponent;

class Input : public ::testing::Test {
 protected:
  Input() : ops(desktop, {&dd, &tianshi, &dm}) {
    desktop.real_waits = false;
    desktop.addWindow(7, {{100, 50, 500, 450}, {104, 80}, "target", "Target", {}});
  }
  platform::FakeDesktop desktop;
  RecordingComponent dd, tianshi, dm;
  InputOps ops;
};

TEST_F(Input, NormalMouseActions) {
  struct {
    const char* button;
    const char* action;
    Log log;
  } cases[] = {
      {"左键", "单击", {"mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0"}},
      {"左键", "双击",
       {"mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0", "wait 25", "mouseEvent 0x2 0", "wait 25",
        "mouseEvent 0x4 0"}},
      {"中键", "双击",
       {"mouseEvent 0x20 0", "wait 25", "mouseEvent 0x40 0", "wait 50", "mouseEvent 0x20 0", "wait 25",
        "mouseEvent 0x40 0"}},
      {"右键", "按下", {"mouseEvent 0x8 0"}},
      {"右键", "放开", {"mouseEvent 0x10 0"}},
      {"中键", "上滚", {"mouseEvent 0x800 120"}},
      {"中键", "下滚", {"mouseEvent 0x800 -120"}},
      {"中键", "按下", {}},
      {"左键", "上滚", {}},
      {"后键", "单击", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + c.action);
    desktop.clearLog();
    ops.MouseAction(InputMode::Normal, c.button, c.action);
    EXPECT_EQ(desktop.log(), c.log);
  }
}

TEST_F(Input, NormalKeyActions) {
  struct {
    int32_t key;
    const char* action;
    int32_t modifier;
    Log log;
  } cases[] = {
      {9, "单击", -1, {"keyEvent 9 down", "wait 0", "keyEvent 9 up"}},
      {65, "按下", -1, {"keyEvent 65 down"}},
      {65, "松开", -1, {"keyEvent 65 up"}},
      {65, "单击", 17, {"keyEvent 17 down", "keyEvent 65 down", "keyEvent 17 up", "keyEvent 65 up"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    desktop.clearLog();
    ops.KeyAction(InputMode::Normal, c.key, c.action, c.modifier);
    EXPECT_EQ(desktop.log(), c.log);
  }
}

TEST_F(Input, ModeChoosesTheComponent) {
  ops.MoveTo(InputMode::DD, 5, 6);
  ops.MoveBy(InputMode::TianShi, 1, 2);
  ops.MouseAction(InputMode::Dm, "左键", "单击");
  ops.MouseAction(InputMode::Dm, "后键", "单击");  // unknown texts reach no component
  ops.KeyAction(InputMode::Dm, 65, "按下", kNoModifier);
  ops.MoveTo(static_cast<InputMode>(9), 3, 4);  // any other mode is normal
  EXPECT_EQ(dd.calls, (Log{"moveTo 5,6"}));
  EXPECT_EQ(tianshi.calls, (Log{"moveBy 1,2"}));
  EXPECT_EQ(dm.calls, (Log{"mouse 左键单击", "key 65按下-1"}));
  EXPECT_EQ(desktop.log(), (Log{"setCursorPos 3,4"}));
}

TEST_F(Input, MovesInNormalMode) {
  desktop.setCursorPos(100, 100);
  desktop.clearLog();
  ops.MoveBy(InputMode::Normal, 5, -3);
  ops.MoveCursor(7, 10, 20);
  ops.MoveCursor(platform::kNoWindow, 10, 20);
  ops.MoveCursor(0, 10, 20);
  EXPECT_EQ(desktop.log(),
            (Log{"setCursorPos 105,97", "setCursorPos 114,100", "setCursorPos 10,20", "setCursorPos 10,20"}));
}

TEST_F(Input, PostedMouseActions) {
  struct {
    int32_t window, x, y, button, kind;
    Log log;
  } cases[] = {
      {7, 10, 20, 1, 1, {"post 7 0x200 0x2 0x14000a", "post 7 0x201 0x1 0x14000a", "post 7 0x202 0x0 0x14000a"}},
      {7, 10, 20, 0, 0, {"post 7 0x200 0x2 0x14000a", "post 7 0x201 0x1 0x14000a", "post 7 0x202 0x0 0x14000a"}},
      {7, 1, 2, 1, 2,
       {"post 7 0x200 0x2 0x20001", "post 7 0x201 0x1 0x20001", "post 7 0x202 0x0 0x20001",
        "post 7 0x203 0x0 0x20001"}},
      {7, 10, 20, 2, 3, {"post 7 0x200 0x2 0x14000a", "post 7 0x204 0x2 0x14000a", "post 7 0x7b 0x7 0x640072"}},
      {7, 10, 20, 2, 1,
       {"post 7 0x200 0x2 0x14000a", "post 7 0x204 0x2 0x14000a", "post 7 0x205 0x2 0x14000a",
        "post 7 0x7b 0x7 0x640072"}},
      {7, 10, 20, 2, 9, {"post 7 0x200 0x2 0x14000a", "post 7 0x7b 0x7 0x640072"}},
      {7, 10, 20, 3, 4, {"post 7 0x200 0x2 0x14000a", "post 7 0x208 0x0 0x14000a"}},
      {7, 10, 20, 3, 3, {"post 7 0x200 0x2 0x14000a", "post 7 0x207 0x10 0x14000a"}},
      {7, 10, 20, 4, 0, {"post 7 0x20a 0x780010 0x640072"}},
      {7, 10, 20, 5, 0, {"post 7 0x20a 0xff880010 0x640072"}},
      {7, 10, 20, 6, 1, {"post 7 0x200 0x2 0x14000a"}},
      {7, -3, 5, 1, 3, {"post 7 0x200 0x2 0x4fffd", "post 7 0x201 0x1 0x4fffd"}},
      {0, 1, 1, 1, 3, {"post 1 0x200 0x2 0x10001", "post 1 0x201 0x1 0x10001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + "/" + std::to_string(c.kind) + " at " + std::to_string(c.x));
    desktop.clearLog();
    ops.PostMouseAction(c.window, c.x, c.y, static_cast<PostedButton>(c.button), static_cast<PostedKind>(c.kind));
    EXPECT_EQ(desktop.log(), c.log);
  }
}

TEST(PostedMouseNames, ButtonsAndKindsAreReadOnce) {
  EXPECT_EQ(ParsePostedButton("左键"), PostedButton::Left);
  EXPECT_EQ(ParsePostedButton("右键"), PostedButton::Right);
  EXPECT_EQ(ParsePostedButton("中键"), PostedButton::Middle);
  EXPECT_EQ(ParsePostedButton("单击"), PostedButton::Unnamed);  // an action is no button
  EXPECT_EQ(ParsePostedKind("单击"), PostedKind::Click);
  EXPECT_EQ(ParsePostedKind("双击"), PostedKind::DoubleClick);
  EXPECT_EQ(ParsePostedKind("按下"), PostedKind::Press);
  EXPECT_EQ(ParsePostedKind("放开"), PostedKind::Release);
  EXPECT_EQ(ParsePostedKind("上滚"), PostedKind::Unnamed);
  EXPECT_EQ(ParsePostedKind("左键"), PostedKind::Unnamed);
}

TEST_F(Input, PostedKeyActions) {
  ops.PostKeyAction(7, 65, "单击", 17);
  EXPECT_EQ(desktop.log(), (Log{"post 7 0x104 0x11 0x0", "wait 50", "post 7 0x100 0x41 0x0", "wait 10",
                                "post 7 0x105 0x11 0x0", "wait 10", "post 7 0x101 0x41 0x0"}));
  desktop.clearLog();
  ops.PostKeyAction(7, 65, "单击", -1);
  ops.PostKeyAction(7, 65, "按下", -1);
  ops.PostKeyAction(7, 65, "松开", -1);
  EXPECT_EQ(desktop.log(), (Log{"post 7 0x100 0x41 0x0", "post 7 0x100 0x41 0x0", "post 7 0x101 0x41 0x0"}));
}

TEST_F(Input, SendKeysTextEscapesFirst) {
  ops.SendKeysText("1+1");
  EXPECT_EQ(desktop.log(), (Log{"typeUnicode U+0031", "typeUnicode U+002B", "typeUnicode U+0031"}));
}

TEST_F(Input, TypeTextByStrokes) {
  ops.TypeTextByStrokes("a1");
  EXPECT_EQ(desktop.log(), (Log{"keyEvent 65 down", "keyEvent 65 up", "wait 50", "keyEvent 49 down",
                                "keyEvent 49 up", "wait 50"}));
  desktop.clearLog();
  ops.TypeTextByStrokes("**");
  EXPECT_EQ(desktop.log(), (Log{"keyEvent 106 down", "keyEvent 106 up", "keyEvent 106 down", "keyEvent 106 up"}));
  desktop.clearLog();
  ops.TypeTextByStrokes(" 中");
  EXPECT_EQ(desktop.log(), (Log{"wait 50", "wait 50"}));
  desktop.clearLog();
  desktop.setCapsLock(true);
  ops.TypeTextByStrokes("aB^");
  EXPECT_EQ(desktop.log(),
            (Log{"keyEvent 16 down", "keyEvent 65 down", "keyEvent 16 up", "keyEvent 65 up", "wait 50",
                 "keyEvent 66 down", "keyEvent 66 up", "wait 50", "keyEvent 16 down", "keyEvent 54 down",
                 "keyEvent 16 up", "keyEvent 54 up", "wait 50"}));
}

TEST_F(Input, TypingStopsBetweenStrokesWhenAsked) {
  // Asked before each stroke: the third question says stop.
  int asked = 0;
  StopCheck third = [&] { return ++asked >= 3; };
  ops.SendKeysText("abcdef", third);
  EXPECT_EQ(desktop.log(), (Log{"typeUnicode U+0061", "typeUnicode U+0062"}));
  desktop.clearLog();
  asked = 0;
  ops.TypeTextByStrokes("abcdef", third);
  EXPECT_EQ(desktop.log(), (Log{"keyEvent 65 down", "keyEvent 65 up", "wait 50", "keyEvent 66 down",
                                "keyEvent 66 up", "wait 50"}));
}

}  // namespace
}  // namespace quillon::input
