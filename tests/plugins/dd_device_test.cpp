// The DD device, with its uinput path pointed at a file: the tests read the
// input_event records it writes there, as the kernel would take them.

#include "plugins/dd/dd_device.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/fake/fake_desktop.h"
#include "plugins/dd/dd_keys.h"
#include "plugins/program_engine.h"

namespace quillon::plugins {
namespace {

using input::Button;
using input::ButtonAction;
using input::KeyActionKind;
using testing::Row;
using Log = std::vector<std::string>;

// An event as the tests write it: "key 30 1", "rel 0 -3", "abs 1 20", "syn".
std::string Event(uint16_t type, uint16_t code, int32_t value) {
  if (type == EV_SYN) return "syn";
  const char* kind = type == EV_KEY ? "key" : type == EV_REL ? "rel" : "abs";
  return std::string(kind) + " " + std::to_string(code) + " " + std::to_string(value);
}
std::string Key(uint16_t code, int32_t value) { return Event(EV_KEY, code, value); }
std::string Rel(uint16_t code, int32_t value) { return Event(EV_REL, code, value); }
std::string Abs(uint16_t code, int32_t value) { return Event(EV_ABS, code, value); }
const std::string kSyn = "syn";

std::vector<input_event> ReadRecords(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size() % sizeof(input_event), 0u);
  std::vector<input_event> records(bytes.size() / sizeof(input_event));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(input_event));
  return records;
}

double Seconds(const input_event& e) {
  return static_cast<double>(e.input_event_sec) + static_cast<double>(e.input_event_usec) / 1e6;
}

class DdDeviceTest : public ::testing::Test {
 protected:
  DdDeviceTest() {
    desktop.real_waits = false;
    std::ofstream(path).flush();
  }

  // What the device sent since the last call.
  Log events() {
    Log out;
    for (const input_event& e : ReadRecords(path)) out.push_back(Event(e.type, e.code, e.value));
    std::filesystem::resize_file(path, 0);
    return out;
  }

  testing::TempFolder folder;
  std::filesystem::path path = folder / "uinput";
  platform::FakeDesktop desktop;
  DdDevice dd{desktop, path.string()};
};

TEST_F(DdDeviceTest, EnablingMakesTheDeviceOnceAndMovesItByOne) {
  EXPECT_FALSE(dd.enabled());
  EXPECT_EQ(dd.DD_btn(1), 0);  // no device yet: nothing is sent
  EXPECT_EQ(events(), Log{});

  EXPECT_TRUE(dd.enable());
  EXPECT_TRUE(dd.enable());
  EXPECT_TRUE(dd.enabled());
  EXPECT_EQ(events(), (Log{Rel(REL_X, 1), Rel(REL_Y, 1), kSyn}));
  EXPECT_EQ(desktop.log(), Log{});  // a file needs no time to settle, a kernel device does
}

TEST_F(DdDeviceTest, EachOperationSendsItsEventsWithItsWaits) {
  ASSERT_TRUE(dd.enable());
  events();
  struct Case {
    const char* name;
    std::function<void()> act;
    Log sent;
    Log waits;
  } cases[] = {
      // The kernel would drop a position equal to the device's last one (a
      // new device's is 0, 0): one beside it goes first.
      {"move to where a new device is", [&] { dd.moveTo(0, 0); },
       {Abs(ABS_X, 1), kSyn, Abs(ABS_X, 0), Abs(ABS_Y, 0), kSyn}, {}},
      {"left click", [&] { dd.mouseAction(Button::Left, ButtonAction::Click); },
       {Key(BTN_LEFT, 1), kSyn, Key(BTN_LEFT, 0), kSyn}, {"wait 50"}},
      {"right double click", [&] { dd.mouseAction(Button::Right, ButtonAction::DoubleClick); },
       {Key(BTN_RIGHT, 1), kSyn, Key(BTN_RIGHT, 0), kSyn, Key(BTN_RIGHT, 1), kSyn, Key(BTN_RIGHT, 0), kSyn},
       {"wait 50", "wait 50", "wait 50"}},
      {"left press", [&] { dd.mouseAction(Button::Left, ButtonAction::Press); }, {Key(BTN_LEFT, 1), kSyn}, {}},
      {"right release", [&] { dd.mouseAction(Button::Right, ButtonAction::Release); }, {Key(BTN_RIGHT, 0), kSyn},
       {}},
      {"middle click", [&] { dd.mouseAction(Button::Middle, ButtonAction::Click); },
       {Key(BTN_MIDDLE, 1), kSyn, Key(BTN_MIDDLE, 0), kSyn}, {"wait 50"}},
      {"middle press", [&] { dd.mouseAction(Button::Middle, ButtonAction::Press); }, {}, {}},
      {"wheel up", [&] { dd.mouseAction(Button::Middle, ButtonAction::WheelUp); }, {Rel(REL_WHEEL, 1), kSyn}, {}},
      {"wheel down", [&] { dd.mouseAction(Button::Middle, ButtonAction::WheelDown); }, {Rel(REL_WHEEL, -1), kSyn},
       {}},
      {"left wheel", [&] { dd.mouseAction(Button::Left, ButtonAction::WheelUp); }, {}, {}},
      {"key click", [&] { dd.keyAction('A', KeyActionKind::Click, input::kNoModifier); },
       {Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn}, {"wait 50"}},
      // Press and release hand over the virtual-key code itself.
      {"key press", [&] { dd.keyAction('A', KeyActionKind::Press, input::kNoModifier); }, {Key(KEY_A, 1), kSyn}, {}},
      {"key release", [&] { dd.keyAction(13, KeyActionKind::Release, input::kNoModifier); },
       {Key(KEY_ENTER, 0), kSyn}, {}},
      {"key with a modifier", [&] { dd.keyAction('A', KeyActionKind::Click, 17); },
       {Key(KEY_LEFTCTRL, 1), kSyn, Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn, Key(KEY_LEFTCTRL, 0), kSyn},
       {"wait 100", "wait 100", "wait 100"}},
      {"unknown key", [&] { dd.keyAction(0, KeyActionKind::Click, input::kNoModifier); }, {}, {"wait 50"}},
      {"relative move", [&] { dd.moveBy(-3, 4); }, {Rel(REL_X, -3), Rel(REL_Y, 4), kSyn}, {}},
      {"move", [&] { dd.moveTo(10, 20); }, {Abs(ABS_X, 10), Abs(ABS_Y, 20), kSyn}, {}},
      {"move to the same point", [&] { dd.moveTo(10, 20); },
       {Abs(ABS_X, 9), kSyn, Abs(ABS_X, 10), Abs(ABS_Y, 20), kSyn}, {}},
      {"move off the screen", [&] { dd.moveTo(-5, 5000); }, {Abs(ABS_X, 0), Abs(ABS_Y, 1079), kSyn}, {}},
      {"typing", [&] { dd.typeText("aB\r\n中"); },
       {Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn, Key(KEY_LEFTSHIFT, 1), kSyn, Key(KEY_B, 1), kSyn, Key(KEY_B, 0),
        kSyn, Key(KEY_LEFTSHIFT, 0), kSyn, Key(KEY_ENTER, 1), kSyn, Key(KEY_ENTER, 0), kSyn},
       // a short pause per key, a longer one before the desktop types what
       // the device cannot
       {"wait 2", "wait 2", "wait 2", "wait 30", "typeUnicode U+4E2D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.clearLog();
    c.act();
    EXPECT_EQ(events(), c.sent);
    EXPECT_EQ(desktop.log(), c.waits);
  }
}

TEST_F(DdDeviceTest, KeyCodesOfTheDevice) {
  ASSERT_TRUE(dd.enable());
  events();
  EXPECT_EQ(DdDevice::DD_todc('A'), kDdKeyBase + KEY_A);
  EXPECT_EQ(DdDevice::DD_todc(0), 0);
  EXPECT_EQ(dd.DD_key(DdDevice::DD_todc(186), 1), 1);  // ";"
  EXPECT_EQ(dd.DD_key(186, 2), 1);
  EXPECT_EQ(dd.DD_key(500, 1), 0);  // neither a virtual key nor one of the device's
  EXPECT_EQ(dd.DD_key('A', 3), 0);
  EXPECT_EQ(events(), (Log{Key(KEY_SEMICOLON, 1), kSyn, Key(KEY_SEMICOLON, 0), kSyn}));
}

TEST_F(DdDeviceTest, ClicksAndModifierKeysTakeTheirTime) {
  ASSERT_TRUE(dd.enable());
  events();
  desktop.real_waits = true;
  dd.mouseAction(Button::Left, ButtonAction::Click);
  dd.keyAction('A', KeyActionKind::Click, 16);
  std::vector<input_event> sent;
  for (const input_event& e : ReadRecords(path)) {
    if (e.type != EV_SYN) sent.push_back(e);
  }
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_GE(Seconds(sent[1]) - Seconds(sent[0]), 0.050);  // button down, 50 ms, up
  for (size_t i = 3; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(Seconds(sent[i]) - Seconds(sent[i - 1]), 0.100);  // modifier, key, key, modifier
  }
}

TEST_F(DdDeviceTest, APathThatCannotBeOpenedRefusesTheDevice) {
  DdDevice missing(desktop, (folder / "no" / "uinput").string());
  EXPECT_FALSE(missing.enable());
  EXPECT_FALSE(missing.enabled());
  EXPECT_EQ(missing.DD_movR(1, 1), 0);
  EXPECT_EQ(missing.DD_str("a"), 0);
}

// The program's rows, with the device redirected as the tests do it.
TEST(DdRows, EnablingTwiceMakesTheDeviceOnce) {
  testing::TempFolder folder;
  std::filesystem::path path = folder / "uinput";
  std::ofstream(path).flush();
  testing::UinputRedirect redirect(path.string());
  platform::FakeDesktop desktop;
  desktop.real_waits = false;
  testing::ProgramEngine program(desktop);
  program.run({Row({"", "DD驱动"}), Row({"", "DD驱动"}), Row({"", "鼠标动作", "", "", "左键", "按下"}),
               Row({"", "变量赋值", "t", "x"}), Row({"", "DD字符输入", "t"})});
  EXPECT_EQ(program.dialogs.messages, Log{});
  EXPECT_EQ(program.mode(), input::InputMode::DD);
  Log sent;
  for (const input_event& e : ReadRecords(path)) sent.push_back(Event(e.type, e.code, e.value));
  EXPECT_EQ(sent, (Log{Rel(REL_X, 1), Rel(REL_Y, 1), kSyn, Key(BTN_LEFT, 1), kSyn, Key(KEY_X, 1), kSyn,
                       Key(KEY_X, 0), kSyn}));
}

TEST(DdRows, WithoutUinputTheRowSaysSoAndTheModeStays) {
  testing::TempFolder folder;
  testing::UinputRedirect redirect((folder / "absent").string());
  platform::FakeDesktop desktop;
  desktop.real_waits = false;
  testing::ProgramEngine program(desktop);
  program.run({Row({"", "天使"}), Row({"", "DD驱动"})});
  EXPECT_EQ(program.dialogs.messages, Log{"信息：|DD启用失败"});
  EXPECT_EQ(program.mode(), input::InputMode::TianShi);
}

}  // namespace
}  // namespace quillon::plugins
