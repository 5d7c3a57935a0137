// The X11 desktop: its connections, its threads (the hotkeys, the keys kept
// for typing), the captures, the clipboard and the input tap. Input,
// window queries and posted messages have files of their own.

#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_desktop_impl.h"
#include "platform/x11/x11_input_tap.h"

#include <X11/extensions/XTest.h>

#include <cstdio>

#include "platform/null/null_desktop.h"

namespace quillon::platform::x11 {

std::unique_ptr<Desktop> OpenDesktop(const char* display_name) { return X11Desktop::Open(display_name); }

std::unique_ptr<X11Desktop> X11Desktop::Open(const char* display_name) {
  std::unique_ptr<Connection> connection = Connection::Open(display_name);
  if (!connection) return nullptr;
  std::unique_ptr<Clipboard> clipboard = Clipboard::Open(display_name);
  return std::unique_ptr<X11Desktop>(
      new X11Desktop(std::move(connection), std::move(clipboard), display_name ? display_name : ""));
}

X11Desktop::X11Desktop(std::unique_ptr<Connection> connection, std::unique_ptr<Clipboard> clipboard,
                       std::string display_name)
    : connection_(std::move(connection)), clipboard_(std::move(clipboard)), display_name_(std::move(display_name)) {
  int event_base, error_base, major, minor;
  xtest_ = XTestQueryExtension(display(), &event_base, &error_base, &major, &minor);
  if (!xtest_) std::fprintf(stderr, "quillon: the X server has no XTEST extension: input rows do nothing\n");
  // A wait for keys to rest may take seconds: the other calls on the
  // desktop (the windows asking where the cursor is, a capture) go on
  // meanwhile. The calls that reach the keyboard hold the lock once.
  auto rest = [this](Keyboard::Clock::duration duration) {
    mutex_.unlock();
    std::this_thread::sleep_for(duration);
    mutex_.lock();
  };
  keyboard_ = std::make_unique<Keyboard>(*connection_, rest, [this] { keymapChanged(); });
  capturer_ = std::make_unique<Capturer>(*connection_);
}

X11Desktop::~X11Desktop() {
  {
    std::lock_guard lock(keeper_mutex_);
    keeper_stop_ = true;
  }
  keeper_wake_.notify_one();
  if (keeper_.joinable()) keeper_.join();
  std::lock_guard lock(mutex_);
  hotkeys_.reset();
  keyboard_.reset();  // gives the spare keycodes back, while the server is there
  capturer_.reset();
}

void X11Desktop::keymapChanged() {
  std::lock_guard lock(keeper_mutex_);
  if (keeper_stop_) return;
  keeper_poked_ = true;
  if (!keeper_.joinable()) keeper_ = std::thread([this] { keepKeys(); });
  keeper_wake_.notify_one();
}

void X11Desktop::keepKeys() {
  for (;;) {
    std::optional<Keyboard::Clock::time_point> due;
    {
      std::lock_guard lock(mutex_);
      if (!connection_->alive()) return;
      keyboard_->restoreIdle();
      due = keyboard_->restoreDue();
    }
    std::unique_lock lock(keeper_mutex_);
    auto woken = [this] { return keeper_stop_ || keeper_poked_; };
    if (due) {
      keeper_wake_.wait_until(lock, *due, woken);
    } else {
      keeper_wake_.wait(lock, woken);
    }
    if (keeper_stop_) return;
    keeper_poked_ = false;
  }
}

bool X11Desktop::connected() { return connection_->alive(); }

BmpImage X11Desktop::captureScreen() {
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return {};
  int screen = DefaultScreen(display());
  return capturer_->screenRegion(0, 0, DisplayWidth(display(), screen), DisplayHeight(display(), screen), true);
}

void X11Desktop::prepareCapture() {
  // Captures thrown away. The first makes the shared segment and has the
  // server and us touch all of it. The first large block the allocator
  // gives back makes it keep blocks of that size in the thread's own heap
  // from then on, so the second capture leaves a heap whose pages are
  // already there; a thread made after this one ends (a run's worker)
  // takes that heap over instead of faulting in a fresh one.
  captureScreen();
  captureScreen();
}

BmpImage X11Desktop::captureWindow(WindowHandle window) {
  std::optional<Rect> rect = windowRect(window);
  if (!rect) return {};
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return {};
  return capturer_->screenRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, true);
}

BmpImage X11Desktop::screenCaptureFallback(int32_t width, int32_t height, int bits) {
  if (bits == 0) bits = 24;
  if (bits != 24) return {};  // the program asks for 24 bits only
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return {};
  return capturer_->screenRegion(0, 0, width, height, false);
}

BmpImage X11Desktop::windowCaptureFallback(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (window <= 0 || !connection_->alive()) return {};
  Window top = topLevel(static_cast<Window>(window));
  if (top == None) return {};
  return capturer_->windowPixels(top);
}

bool X11Desktop::registerHotkey(int id, int32_t vk, std::function<void(int)> fired) {
  std::lock_guard lock(mutex_);
  if (!hotkeys_) hotkeys_ = Hotkeys::Open(display_name_.empty() ? nullptr : display_name_.c_str());
  return hotkeys_ && hotkeys_->add(id, VirtualKeyToKeysym(vk), std::move(fired));
}

std::unique_ptr<platform::InputTap> X11Desktop::tapInput(std::function<void(const TappedInput&)> sink) {
  if (!connected()) return nullptr;
  return InputTap::Open(display_name_.empty() ? nullptr : display_name_.c_str(), std::move(sink));
}

void X11Desktop::pumpingWait(int ms) { SleepMilliseconds(ms); }

std::string X11Desktop::clipboardText() { return clipboard_ ? clipboard_->text() : std::string(); }

bool X11Desktop::clipboardAsked(int milliseconds) {
  return clipboard_ && clipboard_->waitAsked(std::chrono::milliseconds(milliseconds));
}

void X11Desktop::setClipboardText(std::string_view text) {
  if (clipboard_) clipboard_->setText(text);
}

}  // namespace quillon::platform::x11
