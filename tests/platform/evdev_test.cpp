// The kernel's input devices, played by pipes the tests write struct
// input_event records into, with the capabilities a real device would
// answer the ioctls with.

#include "platform/evdev/evdev_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>

#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace quillon::platform::evdev {
namespace {

using testing::WaitUntil;
using Lines = std::vector<std::string>;

struct Event {
  uint16_t type;
  uint16_t code;
  int32_t value;
};
using Frame = std::vector<Event>;

// The key that ends every sequence, at a time of its own: once the tap has
// it, everything before it went through.
constexpr uint16_t kMarkerKey = KEY_F24;
constexpr VirtualKey kMarkerVk = 0x87;
constexpr int kMarkerSecond = 99;

// One input device: the test writes, the reader reads.
class FakeDevice {
 public:
  FakeDevice(InputDevices& devices, const Capabilities& caps) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    reader_ = dup(fds[0]);  // to see how much the reader left unread
    writer_ = fds[1];
    devices.addDevice(fds[0], caps);
  }
  ~FakeDevice() {
    end();
    close(reader_);
  }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  void write(const void* bytes, size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
      ssize_t written = ::write(writer_, at, size);
      ASSERT_GT(written, 0);
      at += written;
      size -= static_cast<size_t>(written);
    }
  }
  // At 12.345678 seconds unless told.
  void send(Event event, int second = 12) {
    input_event record{};
    record.input_event_sec = second;
    record.input_event_usec = 345678;
    record.type = event.type;
    record.code = event.code;
    record.value = event.value;
    write(&record, sizeof record);
  }
  void frame(const Frame& events, int second = 12) {
    for (Event event : events) send(event, second);
    send({EV_SYN, SYN_REPORT, 0}, second);
  }
  void key(uint16_t code, int32_t value, int second = 12) { frame({{EV_KEY, code, value}}, second); }
  bool drained() const {
    int pending = -1;
    return ioctl(reader_, FIONREAD, &pending) == 0 && pending == 0;
  }
  void end() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  int reader_ = -1;
  int writer_ = -1;
};

Capabilities Keyboard() {
  Capabilities caps;
  caps.keyboard = true;
  return caps;
}

Capabilities Mouse() {
  Capabilities caps;
  caps.buttons = caps.relative = caps.wheel = true;
  return caps;
}

// A tablet: -100..100 on both axes.
Capabilities Tablet() {
  Capabilities caps;
  caps.buttons = true;
  caps.x = caps.y = AbsoluteAxis{-100, 100, 0};
  return caps;
}

Capabilities Touchpad() {
  Capabilities caps = Tablet();
  caps.touchpad = true;
  return caps;
}

// The 1001 x 501 pixels from (100, 50): the tablet's step is 5 pixels
// across, 2.5 down.
constexpr Rect kScreen{100, 50, 1101, 551};

std::string Describe(const TappedInput& input) {
  using Kind = TappedInput::Kind;
  std::string at = std::to_string(input.at.x) + "," + std::to_string(input.at.y);
  std::string line;
  switch (input.kind) {
    case Kind::Motion: line = "Motion " + at; break;
    case Kind::ButtonDown: line = "ButtonDown " + std::to_string(input.button) + " " + at; break;
    case Kind::ButtonUp: line = "ButtonUp " + std::to_string(input.button) + " " + at; break;
    case Kind::KeyDown: line = "KeyDown " + std::to_string(input.vk); break;
    case Kind::KeyUp: line = "KeyUp " + std::to_string(input.vk); break;
  }
  if (!input.text.empty()) line += " '" + input.text + "'";
  if (input.modifiers) {
    line += " [";
    if (input.modifiers & TappedInput::kShift) line += "S";
    if (input.modifiers & TappedInput::kControl) line += "C";
    if (input.modifiers & TappedInput::kAlt) line += "A";
    line += "]";
  }
  return line;
}

// A tap that writes down what it is handed.
class Recording {
 public:
  explicit Recording(InputDevices& devices)
      : tap_(devices.tap([this](const TappedInput& input) {
          std::lock_guard lock(mutex_);
          inputs_.push_back(input);
        })) {}

  // What came before the marker key, once it came.
  Lines untilMarker(FakeDevice& device) {
    device.key(kMarkerKey, 1, kMarkerSecond);
    Lines lines;
    bool marked = WaitUntil([&] {
      std::lock_guard lock(mutex_);
      for (size_t i = lines.size(); i < inputs_.size(); ++i) {
        const TappedInput& input = inputs_[i];
        if (input.kind == TappedInput::Kind::KeyDown && input.vk == kMarkerVk && input.time == kMarkerSecond * 1000 + 345) {
          return true;
        }
        lines.push_back(Describe(input));
      }
      return false;
    });
    EXPECT_TRUE(marked) << "the marker key never came";
    return lines;
  }
  std::vector<TappedInput> inputs() {
    std::lock_guard lock(mutex_);
    return inputs_;
  }

 private:
  std::mutex mutex_;
  std::vector<TappedInput> inputs_;
  std::unique_ptr<InputTap> tap_;
};

TEST(EvdevHotkeys, FireOnACleanPressOnly) {
  // Keys on two keyboards: a modifier held on one holds for the other.
  struct Step {
    int keyboard;
    uint16_t code;
    int32_t value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int fired;
  };
  const Case cases[] = {
      {"press", {{0, KEY_F5, 1}}, 1},
      {"held, repeated, released", {{0, KEY_F5, 1}, {0, KEY_F5, 2}, {0, KEY_F5, 2}, {0, KEY_F5, 0}}, 1},
      {"twice", {{0, KEY_F5, 1}, {0, KEY_F5, 0}, {1, KEY_F5, 1}}, 2},
      {"with Ctrl", {{0, KEY_LEFTCTRL, 1}, {0, KEY_F5, 1}}, 0},
      {"with right Alt", {{0, KEY_RIGHTALT, 1}, {0, KEY_F5, 1}}, 0},
      {"with Shift on the other keyboard", {{1, KEY_LEFTSHIFT, 1}, {0, KEY_F5, 1}}, 0},
      {"with Super", {{0, KEY_LEFTMETA, 1}, {0, KEY_F5, 1}}, 0},
      {"after Ctrl let go", {{0, KEY_LEFTCTRL, 1}, {0, KEY_LEFTCTRL, 0}, {0, KEY_F5, 1}}, 1},
      {"with Caps Lock on", {{0, KEY_CAPSLOCK, 1}, {0, KEY_CAPSLOCK, 0}, {0, KEY_F5, 1}}, 1},
      {"another key", {{0, KEY_F6, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> fired{0};
    InputDevices devices(kScreen);
    ASSERT_TRUE(devices.registerHotkey(7, 0x74, [&](int id) { fired += id == 7 ? 1 : 100; }));
    FakeDevice keyboards[2] = {{devices, Keyboard()}, {devices, Keyboard()}};
    Recording recording(devices);
    for (const Step& step : c.steps) {
      // Taken before the next: the order of two devices is their events' order in time.
      keyboards[step.keyboard].key(step.code, step.value);
      ASSERT_TRUE(WaitUntil([&] { return keyboards[step.keyboard].drained(); }));
    }
    recording.untilMarker(keyboards[0]);
    EXPECT_EQ(fired, c.fired);
  }
  InputDevices devices(kScreen);
  EXPECT_FALSE(devices.registerHotkey(1, 0xFF, [](int) {})) << "no key has this code";
}

TEST(EvdevTap, KeysTypeWhatTheUSLayoutGivesWithTheKeysHeld) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, int32_t>> keys;
    Lines expected;
  };
  const Case cases[] = {
      {"Shift",
       {{KEY_LEFTSHIFT, 1}, {KEY_A, 1}, {KEY_A, 0}, {KEY_1, 1}, {KEY_LEFTSHIFT, 0}, {KEY_A, 1}},
       {"KeyDown 16", "KeyDown 65 'A' [S]", "KeyUp 65 [S]", "KeyDown 49 '!' [S]", "KeyUp 16 [S]", "KeyDown 65 'a'"}},
      {"Caps Lock",
       {{KEY_CAPSLOCK, 1}, {KEY_CAPSLOCK, 0}, {KEY_A, 1}, {KEY_1, 1}, {KEY_RIGHTSHIFT, 1}, {KEY_B, 1}},
       {"KeyDown 20", "KeyUp 20", "KeyDown 65 'A'", "KeyDown 49 '1'", "KeyDown 16", "KeyDown 66 'b' [S]"}},
      {"Ctrl and Alt keep the letter",
       {{KEY_RIGHTCTRL, 1}, {KEY_C, 1}, {KEY_LEFTALT, 1}, {KEY_SLASH, 1}},
       {"KeyDown 17", "KeyDown 67 'c' [C]", "KeyDown 18 [C]", "KeyDown 191 '/' [CA]"}},
      {"keys that type no character",
       {{KEY_ENTER, 1}, {KEY_TAB, 1}, {KEY_BACKSPACE, 1}, {KEY_ESC, 1}, {KEY_KPENTER, 1}, {KEY_F5, 1}},
       {"KeyDown 13", "KeyDown 9", "KeyDown 8", "KeyDown 27", "KeyDown 13", "KeyDown 116"}},
      {"Num Lock",
       {{KEY_KP1, 1}, {KEY_KP1, 0}, {KEY_NUMLOCK, 1}, {KEY_NUMLOCK, 0}, {KEY_KP1, 1}},
       {"KeyDown 97", "KeyUp 97", "KeyDown 144", "KeyUp 144", "KeyDown 97 '1'"}},
      {"letters repeat, Shift does not",
       {{KEY_LEFTSHIFT, 1}, {KEY_LEFTSHIFT, 2}, {KEY_Q, 1}, {KEY_Q, 2}, {KEY_Q, 2}, {KEY_Q, 0}, {KEY_W, 2}},
       {"KeyDown 16", "KeyDown 81 'Q' [S]", "KeyDown 81 'Q' [S]", "KeyDown 81 'Q' [S]", "KeyUp 81 [S]"}},
      {"values a key never has", {{KEY_A, 3}, {KEY_A, -1}, {KEY_A, INT_MAX}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputDevices devices(kScreen);
    FakeDevice keyboard(devices, Keyboard());
    Recording recording(devices);
    for (auto [code, value] : c.keys) keyboard.key(code, value);
    EXPECT_EQ(recording.untilMarker(keyboard), c.expected);
  }
}

TEST(EvdevTap, EventsCarryTheirTimeInMilliseconds) {
  InputDevices devices(kScreen);
  FakeDevice keyboard(devices, Keyboard());
  Recording recording(devices);
  keyboard.key(KEY_A, 1);
  recording.untilMarker(keyboard);
  ASSERT_FALSE(recording.inputs().empty());
  EXPECT_EQ(recording.inputs().front().time, 12345u);
}

TEST(EvdevTap, PointerDevicesMoveThePointerAndPressTheirButtonsWhereItStands) {
  struct Case {
    const char* name;
    Capabilities caps;
    std::vector<Frame> frames;
    Lines expected;
  };
  const Case cases[] = {
      {"relative motion, clamped to the screen",
       Mouse(),
       {{{EV_REL, REL_X, 50}, {EV_REL, REL_Y, -30}}, {{EV_REL, REL_X, -5000}}, {{EV_REL, REL_Y, INT_MAX}}},
       {"Motion 350,170", "Motion 100,170", "Motion 100,550"}},
      {"buttons press where the frame's motion went",
       Mouse(),
       {{{EV_REL, REL_X, 10}, {EV_KEY, BTN_LEFT, 1}},
        {{EV_KEY, BTN_LEFT, 0}, {EV_KEY, BTN_RIGHT, 1}, {EV_KEY, BTN_MIDDLE, 1}},
        {{EV_KEY, BTN_RIGHT, 2}, {EV_KEY, BTN_RIGHT, 0}}},
       {"Motion 310,200", "ButtonDown 1 310,200", "ButtonUp 1 310,200", "ButtonDown 3 310,200",
        "ButtonDown 2 310,200", "ButtonUp 3 310,200"}},
      {"the wheel clicks buttons 4 and 5",
       Mouse(),
       {{{EV_REL, REL_WHEEL, 1}}, {{EV_REL, REL_WHEEL, -2}}, {{EV_REL, REL_WHEEL, 0}}},
       {"ButtonDown 4 300,200", "ButtonUp 4 300,200", "ButtonDown 5 300,200", "ButtonUp 5 300,200",
        "ButtonDown 5 300,200", "ButtonUp 5 300,200"}},
      {"absolute positions scaled onto the screen",
       Tablet(),
       {{{EV_ABS, ABS_X, -100}, {EV_ABS, ABS_Y, -100}},
        {{EV_ABS, ABS_X, 0}, {EV_ABS, ABS_Y, 20}, {EV_KEY, BTN_LEFT, 1}},
        {{EV_ABS, ABS_X, 100}},
        {{EV_ABS, ABS_Y, INT_MIN}}},
       {"Motion 100,50", "Motion 600,350", "ButtonDown 1 600,350", "Motion 1100,350", "Motion 1100,50"}},
      {"a touchpad moves by how far the finger went",
       Touchpad(),
       {{{EV_KEY, BTN_TOUCH, 1}, {EV_ABS, ABS_X, 90}, {EV_ABS, ABS_Y, -90}},
        {{EV_ABS, ABS_X, 70}},
        {{EV_KEY, BTN_TOUCH, 0}},
        {{EV_KEY, BTN_TOUCH, 1}, {EV_ABS, ABS_X, 0}, {EV_ABS, ABS_Y, 0}},
        {{EV_ABS, ABS_Y, 5}}},
       {"Motion 280,200", "Motion 280,205"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputDevices devices(kScreen);
    devices.setPointer({300, 200});
    FakeDevice device(devices, c.caps);
    Recording recording(devices);
    for (const Frame& frame : c.frames) device.frame(frame);
    EXPECT_EQ(recording.untilMarker(device), c.expected);
  }
}

TEST(EvdevTap, ThePointerStaysOnTheScreenItIsTold) {
  InputDevices devices(kScreen);
  devices.setPointer({5000, -5000});
  EXPECT_EQ(devices.pointer(), (Point{1100, 50}));
  devices.setScreen({0, 0, 200, 100});
  EXPECT_EQ(devices.pointer(), (Point{199, 50}));
}

TEST(EvdevStreams, ADeviceThatEndsIsDroppedAndItsKeysNoLongerHeld) {
  InputDevices devices(kScreen);
  FakeDevice first(devices, Keyboard());
  FakeDevice second(devices, Keyboard());
  Recording recording(devices);
  first.key(KEY_LEFTSHIFT, 1);
  first.send({EV_KEY, KEY_A, 1});  // a frame that never ends
  first.end();
  ASSERT_TRUE(WaitUntil([&] { return devices.deviceCount() == 1; }));
  // An event cut in two reads, the second after the first was taken.
  input_event record{};
  record.type = EV_KEY;
  record.code = KEY_B;
  record.value = 1;
  second.write(&record, 5);
  ASSERT_TRUE(WaitUntil([&] { return second.drained(); }));
  second.write(reinterpret_cast<const char*>(&record) + 5, sizeof record - 5);
  second.send({EV_SYN, SYN_REPORT, 0});
  EXPECT_EQ(recording.untilMarker(second), (Lines{"KeyDown 16", "KeyDown 66 'b'"}));
}

TEST(EvdevStreams, GarbageNeverBreaksTheReader) {
  InputDevices devices(kScreen);
  FakeDevice good(devices, Keyboard());
  Capabilities everything = Mouse();
  everything.keyboard = true;
  everything.x = everything.y = AbsoluteAxis{INT_MIN, INT_MAX, 1};
  Capabilities pad = everything;
  pad.touchpad = true;
  Capabilities tiny = Tablet();
  tiny.x = tiny.y = AbsoluteAxis{0, 1, 0};
  FakeDevice devices_fed[] = {{devices, everything}, {devices, pad}, {devices, tiny}, {devices, Mouse()}};
  Recording recording(devices);
  std::mt19937 random(1234);
  const int32_t values[] = {INT_MIN, INT_MAX, -1, 0, 1, 2, 3, 100000};
  for (int i = 0; i < 20000; ++i) {
    Event event{static_cast<uint16_t>(random() % (EV_CNT + 2)), static_cast<uint16_t>(random() % (KEY_CNT + 16)),
                values[random() % std::size(values)]};
    if (random() % 8 == 0) event = {EV_SYN, static_cast<uint16_t>(random() % 4), 0};
    devices_fed[i % 3].send(event);
  }
  std::vector<unsigned char> noise(50000);
  for (unsigned char& byte : noise) byte = static_cast<unsigned char>(random());
  devices_fed[3].write(noise.data(), noise.size());
  for (FakeDevice& device : devices_fed) device.end();
  ASSERT_TRUE(WaitUntil([&] { return devices.deviceCount() == 1; }));
  good.key(KEY_A, 1);
  Lines lines = recording.untilMarker(good);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(0, 10), "KeyDown 65");  // 'a' or 'A': the noise may have locked Caps Lock
  for (const TappedInput& input : recording.inputs()) {
    ASSERT_TRUE(input.at.x >= kScreen.left && input.at.x < kScreen.right && input.at.y >= kScreen.top &&
                input.at.y < kScreen.bottom)
        << Describe(input);
  }
}

TEST(EvdevTap, ATapDestroyedReceivesNothingMore) {
  InputDevices devices(kScreen);
  FakeDevice keyboard(devices, Keyboard());
  auto after = std::make_unique<Recording>(devices);
  Recording kept(devices);
  after.reset();  // would be used after its end if the reader still handed it inputs
  keyboard.key(KEY_A, 1);
  EXPECT_EQ(kept.untilMarker(keyboard), (Lines{"KeyDown 65 'a'"}));
}

// Open, in a process of its own as a user other than root (who reads
// everything): the reason the program shows.
std::string OpenFailure(const std::filesystem::path& folder) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    InputDevices::OpenResult opened = InputDevices::Open(kScreen, folder.string());
    std::string said = opened.devices ? "opened" : opened.error;
    _exit(::write(pipe_fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 3);
  }
  close(pipe_fds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return said;
}

TEST(EvdevOpen, FailsWithTheReasonTheUserCanMend) {
  namespace fs = std::filesystem;
  testing::TempFolder temp;
  fs::permissions(temp.path(), fs::perms::all);
  const std::string none = "找不到输入设备（";
  const std::string denied = "请把用户加入 input 组（sudo usermod -aG input $USER）";
  struct Case {
    const char* name;
    std::function<fs::path()> folder;
    const std::string& said;
  };
  auto made = [&](const char* name, fs::perms folder_perms, const char* file, fs::perms file_perms) {
    fs::path folder = temp / name;
    fs::create_directory(folder);
    if (file) {
      std::ofstream(folder / file) << "not a device";
      fs::permissions(folder / file, file_perms);
    }
    fs::permissions(folder, folder_perms);
    return folder;
  };
  const Case cases[] = {
      {"no folder", [&] { return temp / "missing"; }, none},
      {"an empty folder", [&] { return made("empty", fs::perms::all, nullptr, {}); }, none},
      {"files that are no devices", [&] { return made("files", fs::perms::all, "event0", fs::perms::all); }, none},
      {"a device nobody may read", [&] { return made("locked", fs::perms::all, "event3", fs::perms::none); }, denied},
      {"a folder nobody may read", [&] { return made("shut", fs::perms::none, nullptr, {}); }, denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = c.folder();
    std::string said = OpenFailure(folder);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find(folder.string() + "/event*"), std::string::npos) << said;
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

}  // namespace
}  // namespace quillon::platform::evdev
