#include "platform/x11/x11_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "core/text/encoding.h"
#include "input/input_ops.h"
#include "platform/fake/fake_desktop.h"
#include "platform/null/null_desktop.h"
#include "support/images.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_LSAN 1
#endif
#endif
#if QUILLON_LSAN
#include <sanitizer/lsan_interface.h>
#endif
#include "support/busy_loops.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "support/typing_texts.h"
#include "support/wait_until.h"
#define QUILLON_GTEST_XVFB
#include "support/xvfb.h"

// After GoogleTest, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace quillon::platform::x11 {
namespace {

using namespace std::chrono_literals;
using testing::Subprocess;
using Lines = std::vector<std::string>;

#if QUILLON_LSAN
struct IgnoreLeaks {
  IgnoreLeaks() { __lsan_disable(); }
  ~IgnoreLeaks() { __lsan_enable(); }
};
#else
struct IgnoreLeaks {
  IgnoreLeaks() {}
};
#endif

std::string ProbePath() { return std::string(QUILLON_TEST_BIN_DIR) + "/x11_probe"; }

// A probe window at (100, 100), 400 x 300, and a desktop talking to it.
class X11 : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = OpenDesktop();
    ASSERT_TRUE(desktop) << "no X display";
    probe = std::make_unique<Subprocess>(std::vector<std::string>{ProbePath(), "--title", "探针 probe"});
    std::optional<std::string> ready = probe->readLine(5s);
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << "the probe did not start";
    window = std::stoi(ready->substr(6));
  }

  // The lines a probe printed for the events that the calls so far sent
  // it. A mark (a motion event sent to its window) follows those events,
  // so once the mark is printed, all of them are.
  Lines upToMark(Subprocess& of, WindowHandle at) {
    desktop->postMessage(at, kWmMouseMove, 0, 1234 | (4321 << 16));
    Lines lines = of.readUntil("motion at 1234,4321 ", 10s);
    if (lines.empty() || lines.back().rfind("motion at 1234,4321 ", 0) != 0) {
      ADD_FAILURE() << "the probe did not print the mark";
      return lines;
    }
    lines.pop_back();
    return lines;
  }

  // The probe's lines that start with `prefix`, up to the mark.
  Lines events(const std::string& prefix) {
    Lines matching;
    for (const std::string& line : upToMark(*probe, window)) {
      if (line.rfind(prefix, 0) == 0) matching.push_back(line);
    }
    return matching;
  }

  // The characters typed into a probe's window, from the key presses it
  // saw (`lines` of its output read before, then up to the mark); a key
  // that gives no character (Shift, or a key bound to nothing when it was
  // read) as U+0000.
  std::u32string typedInto(Subprocess& of, WindowHandle at, Lines lines = {}) {
    Lines rest = upToMark(of, at);
    lines.insert(lines.end(), rest.begin(), rest.end());
    std::u32string out;
    for (const std::string& line : lines) {
      if (line.rfind("key press", 0) != 0) continue;
      size_t code = line.find("char=U+") + 7;
      out += static_cast<char32_t>(std::stoul(line.substr(code, line.find(' ', code) - code), nullptr, 16));
    }
    return out;
  }

  // The characters typed, as their codes, leaving out keys that give none.
  std::string typed() {
    std::string out;
    for (char32_t c : typedInto(*probe, window)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
      if (c != 0) out += (out.empty() ? "" : " ") + std::string(hex);
    }
    return out;
  }

  // The probe's lines printed while `work` runs on a thread of its own. A
  // probe whose output nobody reads stops, and reads its events only once
  // it is read again: a reader far later than any this test stands for.
  static Lines ReadWhile(Subprocess& of, const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    Lines lines;
    while (!done) {
      if (std::optional<std::string> line = of.readLine(20ms)) lines.push_back(*line);
    }
    worker.join();
    return lines;
  }

  static void Type(Desktop& on, const std::u32string& text) {
    input::MissingComponent none;
    input::InputOps(on, {&none, &none, &none}).SendKeysText(testing::Utf8(text));
  }

  // Types `text` with "字符输入" into a probe's window; empty when every
  // character arrived as itself, else what went wrong.
  std::string typeAndCompare(const std::u32string& text, Subprocess& into, WindowHandle at) {
    Lines lines = ReadWhile(into, [&] { Type(*desktop, text); });
    return Differences(text, typedInto(into, at, std::move(lines)));
  }

  static std::string Differences(const std::u32string& sent, std::u32string got) {
    std::erase(got, U'\0');  // Shift
    if (got == sent) return "";
    size_t wrong = 0, first = std::string::npos;
    for (size_t i = 0; i < std::min(sent.size(), got.size()); ++i) {
      if (sent[i] == got[i]) continue;
      ++wrong;
      if (first == std::string::npos) first = i;
    }
    return std::to_string(got.size()) + " of " + std::to_string(sent.size()) + " characters arrived, " +
           std::to_string(wrong) + " of them wrong" +
           (first == std::string::npos ? "" : ", the first at " + std::to_string(first) + ": " +
                                                  testing::Utf8(got.substr(first, 1)) + " for " +
                                                  testing::Utf8(sent.substr(first, 1)));
  }

  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<Subprocess> probe;
  WindowHandle window = 0;
};

TEST_F(X11, WindowQueries) {
  EXPECT_TRUE(desktop->isWindow(window));
  EXPECT_EQ(desktop->windowRect(window), (Rect{100, 100, 500, 400}));
  EXPECT_EQ(desktop->clientToScreen(window, {10, 20}), (Point{110, 120}));
  EXPECT_EQ(desktop->windowFromPoint({150, 150}), window);
  EXPECT_EQ(desktop->windowFromPoint({5, 5}), desktop->desktopWindow());
  EXPECT_EQ(desktop->windowText(window), "探针 probe");
  EXPECT_EQ(desktop->className(window), "QuillonProbe");
  EXPECT_EQ(desktop->screenSize(), (Size{1280, 1024}));

  probe->stop();
  // The server takes the window away when it notices its client has gone.
  testing::WaitUntil([&] { return !desktop->isWindow(window); }, 10s);
  // A window that is gone answers like any window that never was.
  EXPECT_FALSE(desktop->isWindow(window));
  EXPECT_FALSE(desktop->windowRect(window).has_value());
  EXPECT_EQ(desktop->windowText(window), "");
  EXPECT_EQ(desktop->className(window), "");
  desktop->postMessage(window, kWmLButtonDown, 1, 0x00140010);
  desktop->postMessage(0x7FFFFFF, kWmKeyDown, 65, 0);
  EXPECT_FALSE(desktop->isWindow(0x7FFFFFF));
  EXPECT_FALSE(desktop->isWindow(-1));
}

// Under a window manager the frame around a window (its title bar, its
// border) stands for the window inside it.
TEST_F(X11, FramesStandForTheirWindows) {
  Subprocess openbox({"/usr/bin/openbox"});
  ASSERT_TRUE(openbox.started());
  // The manager takes the window into a frame (its outer rectangle grows)
  // and shows it there.
  auto managed = [&] {
    std::optional<Rect> outer = desktop->windowRect(window);
    return outer && outer->bottom - outer->top > 300 &&
           desktop->windowFromPoint(desktop->clientToScreen(window, {10, 10})) == window;
  };
  for (int i = 0; i < 500 && !managed(); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(managed()) << "openbox did not take the window";
  Rect outer = *desktop->windowRect(window);
  EXPECT_EQ(desktop->windowFromPoint({(outer.left + outer.right) / 2, outer.top + 3}), window);  // the title bar
  EXPECT_EQ(desktop->windowFromPoint({outer.right + 20, outer.bottom + 20}), desktop->desktopWindow());
  openbox.stop();
}

TEST_F(X11, ForegroundClickArrivesWhereTheCursorIs) {
  desktop->setCursorPos(150, 170);
  EXPECT_EQ(desktop->cursorPos(), (Point{150, 170}));
  desktop->mouseEvent(kMouseLeftDown, 0);
  desktop->mouseEvent(kMouseLeftUp, 0);
  desktop->mouseEvent(kMouseWheel, -120);
  EXPECT_EQ(events("button"), (Lines{"button press 1 at 50,70 state=0x0 send=0",
                                     "button release 1 at 50,70 state=0x100 send=0",
                                     "button press 5 at 50,70 state=0x0 send=0",
                                     "button release 5 at 50,70 state=0x1000 send=0"}));
}

TEST_F(X11, KeysArriveAsTheirKeysyms) {
  desktop->setCursorPos(150, 150);
  desktop->keyEvent('A', false);
  desktop->keyEvent('A', true);
  desktop->keyEvent(16, false);  // Shift
  desktop->keyEvent('A', false);
  desktop->keyEvent('A', true);
  desktop->keyEvent(16, true);
  desktop->keyEvent(0xBF, false);  // the slash key
  desktop->keyEvent(0xBF, true);
  desktop->keyEvent(0x7F, false);  // F16: not on this keyboard, bound to a spare key
  desktop->keyEvent(0x7F, true);
  Lines presses = events("key press");
  ASSERT_EQ(presses.size(), 5u);
  EXPECT_EQ(presses[0], "key press char=U+0061 sym=0x61 state=0x0 send=0");
  EXPECT_EQ(presses[2], "key press char=U+0041 sym=0x41 state=0x1 send=0");
  EXPECT_EQ(presses[3], "key press char=U+002F sym=0x2f state=0x0 send=0");
  EXPECT_EQ(presses[4], "key press char=U+0000 sym=0xffcd state=0x0 send=0");
}

TEST_F(X11, TypedTextArrivesCharacterForCharacter) {
  desktop->setCursorPos(150, 150);
  input::MissingComponent none;
  input::InputOps ops(*desktop, {&none, &none, &none});
  ops.SendKeysText("aB你好é!1+1");
  EXPECT_EQ(typed(), "0061 0042 4F60 597D 00E9 0021 0031 002B 0031");

  ops.TypeTextByStrokes("aB1");
  EXPECT_EQ(typed(), "0061 0042 0031");
  desktop->keyEvent(20, false);  // Caps Lock on
  desktop->keyEvent(20, true);
  ASSERT_EQ(desktop->keyState(20) & 1, 1);
  ops.TypeTextByStrokes("aB");
  ops.SendKeysText("aB你好");  // 你 and 好 share a key, one of them with Shift
  EXPECT_EQ(typed(), "0061 0042 0061 0042 4F60 597D");  // both type the text as it stands
  desktop->keyEvent(20, false);
  desktop->keyEvent(20, true);
  EXPECT_EQ(desktop->keyState(20) & 1, 0);
}

TEST_F(X11, ATextNeedingMoreKeysThanAreSpareArrivesWhole) {
  // 40 characters the layout lacks, more than there are spare keycodes,
  // in an order that keeps needing other ones, with a key of its own in
  // the middle and characters repeated in a row: the keymap changes in
  // batches, and every character arrives as itself.
  const std::u32string chinese = U"一二三四五六七八九十百千万上下左右前后东西南北春夏秋冬金木水火土日月星云风雨雪山川海";
  std::u32string text;
  std::string expected;
  auto add = [&](char32_t c) {
    text += c;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
    expected += (expected.empty() ? "" : " ") + std::string(hex);
  };
  std::mt19937 random(5);
  for (int i = 0; i < 240; ++i) {
    char32_t c = chinese[random() % chinese.size()];
    for (int k = 0; k < (i % 11 == 0 ? 3 : 1); ++k) add(c);
    if (i % 7 == 0) add(U"aZ5 é"[i % 5]);
  }
  std::string utf8;
  for (char32_t c : text.substr(0, text.size() / 2)) AppendUtf8(utf8, c);
  utf8 += "{TAB}";
  for (char32_t c : text.substr(text.size() / 2)) AppendUtf8(utf8, c);
  desktop->setCursorPos(150, 150);
  input::MissingComponent none;
  input::InputOps ops(*desktop, {&none, &none, &none});
  ops.SendKeysText(utf8);
  EXPECT_EQ(typed(), expected);
}

// Every keysym of every keycode, as a client reads the keymap.
std::vector<KeySym> Keymap() {
  std::vector<KeySym> keymap;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return keymap;
  int min_code = 0, max_code = 0, per_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
  if (syms) keymap.assign(syms, syms + (max_code - min_code + 1) * per_code);
  if (syms) XFree(syms);
  XCloseDisplay(display);
  return keymap;
}

// A program that reads its events late looks each key up in the keymap of
// the moment it reads it, so a key may mean one character only as long as
// a late reader may still read it: a key is never bound to another
// character mid-text, nor taken back at the end, while it may be unread.
// The window here reads nothing for 100 ms of every 250 ms.
class X11LateReader : public X11 {
 protected:
  void SetUp() override {
    X11::SetUp();
    slow = std::make_unique<Subprocess>(
        std::vector<std::string>{ProbePath(), "--at", "600,100", "--stall", "100,250"});  // takes the focus
    std::optional<std::string> ready = slow->readLine(5s);
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << "the probe did not start";
    slow_window = std::stoi(ready->substr(6));
    desktop->setCursorPos(700, 200);
    upToMark(*slow, slow_window);  // the pointer's arrival
  }

  std::string typeAndCompare(const std::u32string& text) { return X11::typeAndCompare(text, *slow, slow_window); }

  std::unique_ptr<Subprocess> slow;
  WindowHandle slow_window = 0;
};

TEST_F(X11LateReader, TextsArriveExact) {
  std::vector<KeySym> keymap = Keymap();
  // Characters that all fit on the spare keys, then more than fit.
  EXPECT_EQ(typeAndCompare(testing::MixedText(1, testing::kChinese25)), "");
  EXPECT_EQ(typeAndCompare(testing::MixedText(2, testing::kChinese50)), "");

  // A program that ends right after its text leaves the keymap as it was,
  // but only once the window has had time to read the last keys.
  std::u32string last = testing::MixedText(3, testing::kChinese50, 300);
  Lines lines = ReadWhile(*slow, [&] {
    Type(*desktop, last);
    desktop.reset();
  });
  EXPECT_EQ(Keymap(), keymap);
  desktop = OpenDesktop();
  EXPECT_EQ(Differences(last, typedInto(*slow, slow_window, std::move(lines))), "");
}

// The same window, with two programs that keep both cores busy beside it.
TEST_F(X11LateReader, TextsArriveExactOnABusyMachine) {
  testing::BusyLoops busy(2);
  ASSERT_EQ(busy.running(), 2u);
  for (uint32_t run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    EXPECT_EQ(typeAndCompare(testing::MixedText(10 + run, testing::kChinese25)), "");
  }
  // Keys bound again mid-text wait longer for their rest on a busy
  // machine: one such text keeps the test short.
  EXPECT_EQ(typeAndCompare(testing::MixedText(20, testing::kChinese50)), "") << "more characters than the spare keys hold";
}

// The keys bound for a text stay for the texts that follow, and are given
// back a while after the last one.
TEST_F(X11, KeysBoundForTextsAreGivenBackWhenTypingStops) {
  std::vector<KeySym> keymap = Keymap();
  desktop->setCursorPos(150, 150);
  EXPECT_EQ(typeAndCompare(U"你好", *probe, window), "");
  EXPECT_NE(Keymap(), keymap);
  EXPECT_TRUE(testing::WaitUntil([&] { return Keymap() == keymap; }, 30s));
}

TEST_F(X11, PostedInputReachesAWindowWithoutFocus) {
  Subprocess other({ProbePath(), "--at", "600,100"});  // takes the focus
  std::optional<std::string> ready = other.readLine(5s);
  ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0);
  WindowHandle other_window = std::stoi(ready->substr(6));
  desktop->setCursorPos(700, 200);
  upToMark(other, other_window);  // the pointer's arrival
  input::MissingComponent none;
  input::InputOps ops(*desktop, {&none, &none, &none});
  ops.PostMouseAction(window, 10, 20, input::PostedButton::Left, input::PostedKind::Click);
  ops.PostMouseAction(window, 30, 40, input::PostedButton::Right, input::PostedKind::DoubleClick);
  Lines mouse = events("");
  EXPECT_EQ(mouse, (Lines{"motion at 10,20 send=1", "button press 1 at 10,20 state=0x0 send=1",
                          "button release 1 at 10,20 state=0x100 send=1", "motion at 30,40 send=1",
                          "button press 3 at 30,40 state=0x0 send=1", "button release 3 at 30,40 state=0x400 send=1",
                          "button press 3 at 30,40 state=0x0 send=1",
                          "button release 3 at 30,40 state=0x400 send=1"}));
  ops.PostKeyAction(window, 'A', "单击", 17);
  Lines keys = events("key");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1], "key press char=U+0061 sym=0x61 state=0x4 send=1");
  EXPECT_EQ(keys[3], "key release char=U+0061 sym=0x61 state=0x0 send=1");
  EXPECT_TRUE(upToMark(other, other_window).empty());  // nothing went to the focused window
}

TEST_F(X11, ClipboardRoundTripsThroughAnotherClient) {
  desktop->setClipboardText("剪贴板 text");
  // Nobody asked yet; then another client lists what is on offer.
  EXPECT_FALSE(desktop->clipboardAsked(0));
  Subprocess targets({"/usr/bin/xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
  EXPECT_TRUE(desktop->clipboardAsked(10000));
  Subprocess out({"/usr/bin/xclip", "-o", "-selection", "clipboard"});
  EXPECT_EQ(out.readLine(5s).value_or(""), "剪贴板 text");

  testing::TempFolder folder;
  std::ofstream(folder / "in") << "外部\ttext";
  Subprocess in({"/usr/bin/xclip", "-i", "-quiet", "-selection", "clipboard", (folder / "in").string()});
  // Our own text stays until the other client has taken the clipboard.
  std::string got;
  testing::WaitUntil([&] { return (got = desktop->clipboardText()) == "外部\ttext"; }, 10s);
  EXPECT_EQ(got, "外部\ttext");
  // Taken by another: nobody will ask for ours.
  EXPECT_FALSE(desktop->clipboardAsked(10000));
}

// A probe window showing a picture, saved for it in a temporary folder.
class ProbeWithPicture {
 public:
  ProbeWithPicture(const testing::PixelFunction& picture, int width, int height, const std::string& at,
                   bool focus = true) {
    std::ofstream(folder_ / "p.bmp", std::ios::binary) << testing::MakeBmp(width, height, picture);
    std::vector<std::string> argv = {ProbePath(), "--at", at, "--image", (folder_ / "p.bmp").string()};
    if (!focus) argv.push_back("--no-focus");
    probe_ = std::make_unique<Subprocess>(argv);
    std::optional<std::string> ready = probe_->readLine(5s);
    if (ready && ready->rfind("ready ", 0) == 0) window = std::stoi(ready->substr(6));
  }
  WindowHandle window = 0;

 private:
  testing::TempFolder folder_;
  std::unique_ptr<Subprocess> probe_;
};

using testing::Noise;
using testing::PixelOf;
using testing::Rgb;

TEST_F(X11, CapturesShowWhatIsOnTheScreen) {
  testing::PixelFunction picture = Noise(5);
  ProbeWithPicture shown(picture, 61, 40, "300,200");
  ASSERT_NE(shown.window, 0);
  desktop->prepareCapture();  // the memory readied beforehand changes nothing
  BmpImage screen = desktop->captureScreen();
  ASSERT_EQ(screen.size(), kBmpHeadersSize + BmpStride(1280, 24) * 1024);
  EXPECT_EQ(PixelOf(screen, 300, 200), picture(0, 0));
  EXPECT_EQ(PixelOf(screen, 360, 239), picture(60, 39));

  BmpImage window = desktop->captureWindow(shown.window);
  ASSERT_EQ(window.size(), kBmpHeadersSize + BmpStride(61, 24) * 40);  // rows of 183 bytes padded to 184
  EXPECT_EQ(PixelOf(window, 0, 0), picture(0, 0));
  EXPECT_EQ(PixelOf(window, 60, 39), picture(60, 39));
  EXPECT_EQ(desktop->screenCaptureFallback(1280, 1024, 0), screen);
  EXPECT_EQ(desktop->screenCaptureFallback(1280, 1024, 8), "");
}

TEST_F(X11, CoveredWindowsAndWindowsOffTheScreen) {
  testing::PixelFunction picture = Noise(6);
  ProbeWithPicture below(picture, 80, 60, "400,300", false);
  ProbeWithPicture cover([](int32_t, int32_t) { return Rgb{0, 0, 255}; }, 40, 60, "440,300");
  ASSERT_NE(cover.window, 0);
  // As the screen shows it: the right half is the cover.
  BmpImage seen = desktop->captureWindow(below.window);
  EXPECT_EQ(PixelOf(seen, 10, 10), picture(10, 10));
  EXPECT_EQ(PixelOf(seen, 50, 10), (Rgb{0, 0, 255}));
  // Its own pixels, covered or not, at 32 bits.
  BmpImage own = desktop->windowCaptureFallback(below.window);
  ASSERT_EQ(own.size(), kBmpHeadersSize + 80 * 4 * 60);
  EXPECT_EQ(PixelOf(own, 10, 10), picture(10, 10));
  bool all = true;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 40; x < 80; ++x) all = all && PixelOf(own, x, y) == picture(x, y);
  }
  EXPECT_TRUE(all) << "the covered half is the window's own";

  ProbeWithPicture edge(picture, 60, 20, "1250,10");
  BmpImage clipped = desktop->captureWindow(edge.window);
  EXPECT_EQ(PixelOf(clipped, 29, 5), picture(29, 5));
  EXPECT_EQ(PixelOf(clipped, 30, 5), (Rgb{0, 0, 0}));  // past the screen's right edge
  EXPECT_EQ(desktop->captureWindow(0x7FFFFFF), "");
  EXPECT_EQ(desktop->windowCaptureFallback(0x7FFFFFF), "");
}

TEST(X11Server, AServerThatGoesAwayEndsNothing) {
  testing::XvfbEnvironment second;
  std::string outer = std::getenv("DISPLAY");
  second.SetUp();
  // The connection to a server that went away is never freed (closing it
  // would hang): not a leak worth a report here.
  IgnoreLeaks ignore;
  std::unique_ptr<Desktop> desktop = OpenDesktop();
  ::setenv("DISPLAY", outer.c_str(), 1);
  ASSERT_TRUE(desktop);
  desktop->setClipboardText("x");
  desktop->keyEvent(0x7F, false);  // F16: put on a spare key, to be given back
  desktop->keyEvent(0x7F, true);
  EXPECT_TRUE(desktop->connected());
  second.TearDown();
  // The loss shows without a call on the connection.
  EXPECT_TRUE(testing::WaitUntil([&] { return !desktop->connected(); }, 10s));
  desktop->setCursorPos(1, 1);
  desktop->keyEvent('A', false);
  desktop->typeUnicode(U'你');
  EXPECT_FALSE(desktop->isWindow(desktop->desktopWindow() + 1));
  EXPECT_EQ(desktop->clipboardText(), "x");
  EXPECT_EQ(desktop->windowText(1), "");
  EXPECT_EQ(desktop->windowFromPoint({1, 1}), kNoWindow);
  desktop.reset();  // returns: the spare key is not given back to nobody
}

// "No window" is one value, and no backend takes it for a window.
TEST_F(X11, EveryBackendSaysNoWindowTheSameWay) {
  NullDesktop null;
  FakeDesktop fake;
  std::unique_ptr<Desktop> x11 = OpenDesktop();
  ASSERT_TRUE(x11);
  EXPECT_EQ(null.windowFromPoint({1, 1}), kNoWindow);
  EXPECT_EQ(null.desktopWindow(), kNoWindow);
  for (Desktop* desktop : {static_cast<Desktop*>(&null), static_cast<Desktop*>(&fake), x11.get()}) {
    EXPECT_FALSE(desktop->isWindow(kNoWindow));
    EXPECT_EQ(desktop->windowRect(kNoWindow), std::nullopt);
    EXPECT_EQ(desktop->windowText(kNoWindow), "");
    EXPECT_EQ(desktop->captureWindow(kNoWindow), "");
    EXPECT_NE(desktop->windowFromPoint({1, 1}), 0);  // never the null handle
  }
}

}  // namespace
}  // namespace quillon::platform::x11

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new quillon::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
