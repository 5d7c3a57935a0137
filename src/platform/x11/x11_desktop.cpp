#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_desktop_impl.h"
#include "platform/x11/x11_input_tap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

Point X11Desktop::cursorPos() {
  std::lock_guard lock(mutex_);
  Window root_out, child;
  int root_x = 0, root_y = 0, win_x, win_y;
  unsigned mask;
  if (!connection_->alive() ||
      !XQueryPointer(display(), connection_->root(), &root_out, &child, &root_x, &root_y, &win_x, &win_y, &mask)) {
    return {};
  }
  return {root_x, root_y};
}

void X11Desktop::setCursorPos(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return;
  if (xtest_) {
    XTestFakeMotionEvent(display(), DefaultScreen(display()), x, y, CurrentTime);
  } else {
    XWarpPointer(display(), None, connection_->root(), 0, 0, 0, 0, x, y);
  }
  XFlush(display());
}

Size X11Desktop::screenSize() {
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return {};
  int screen = DefaultScreen(display());
  return {DisplayWidth(display(), screen), DisplayHeight(display(), screen)};
}

void X11Desktop::fakeButton(unsigned button, bool press) {
  XTestFakeButtonEvent(display(), button, press ? True : False, CurrentTime);
}

void X11Desktop::fakeKey(KeyCode code, bool press) {
  XTestFakeKeyEvent(display(), code, press ? True : False, CurrentTime);
  keyboard_->noteStroke(code, press);
}

void X11Desktop::mouseEvent(uint32_t flags, int32_t data) {
  std::lock_guard lock(mutex_);
  if (!xtest_ || !connection_->alive()) return;
  // X buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
  if (flags & kMouseLeftDown) fakeButton(1, true);
  if (flags & kMouseLeftUp) fakeButton(1, false);
  if (flags & kMouseRightDown) fakeButton(3, true);
  if (flags & kMouseRightUp) fakeButton(3, false);
  if (flags & kMouseMiddleDown) fakeButton(2, true);
  if (flags & kMouseMiddleUp) fakeButton(2, false);
  if ((flags & kMouseWheel) && data != 0) {
    unsigned button = data > 0 ? 4 : 5;
    int notches = std::max(1, std::abs(data) / 120);
    for (int i = 0; i < notches; ++i) {
      fakeButton(button, true);
      fakeButton(button, false);
    }
  }
  XFlush(display());
}

void X11Desktop::keyEvent(int32_t vk, bool up) {
  std::lock_guard lock(mutex_);
  if (!xtest_ || !connection_->alive()) return;
  std::optional<Keyboard::Placement> key = keyboard_->place(VirtualKeyToKeysym(vk));
  if (!key) return;
  fakeKey(key->code, !up);
  XFlush(display());
}

int32_t X11Desktop::keyState(int32_t vk) {
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return 0;
  int32_t state = 0;
  const char* indicator = vk == 20 ? "Caps Lock" : vk == 144 ? "Num Lock" : vk == 145 ? "Scroll Lock" : nullptr;
  if (indicator) {
    Bool on = False;
    Atom name = XInternAtom(display(), indicator, False);
    if (XkbGetNamedIndicator(display(), name, nullptr, &on, nullptr, nullptr) && on) state |= 1;
  }
  KeySym sym = VirtualKeyToKeysym(vk);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display(), sym);
  if (code != 0) {
    char keys[32];
    XQueryKeymap(display(), keys);
    if (keys[code / 8] & (1 << (code % 8))) state |= 0x8000;
  }
  return state;
}

void X11Desktop::typeUnicode(char32_t codepoint) {
  std::lock_guard lock(mutex_);
  if (!xtest_ || !connection_->alive()) return;
  KeySym sym = CharacterToKeysym(codepoint);
  std::optional<Keyboard::Placement> key = keyboard_->place(sym, true);
  if (!key) return;
  bool shift = key->shift;
  KeySym lower, upper;
  XConvertCase(sym, &lower, &upper);
  // With Caps Lock on a letter key gives its other case, so Shift flips.
  if (lower != upper && (keyState(20) & 1)) shift = !shift;
  std::optional<KeyCode> shift_key = shift ? keyboard_->shiftKey() : std::nullopt;
  if (shift_key) fakeKey(*shift_key, true);
  fakeKey(key->code, true);
  fakeKey(key->code, false);
  if (shift_key) fakeKey(*shift_key, false);
  XFlush(display());
}

void X11Desktop::prepareTyping(std::u32string_view characters) {
  std::lock_guard lock(mutex_);
  if (!xtest_ || !connection_->alive()) return;
  std::vector<KeySym> keysyms;
  keysyms.reserve(characters.size());
  for (char32_t c : characters) keysyms.push_back(CharacterToKeysym(c));
  keyboard_->prepare(std::move(keysyms));
}

bool X11Desktop::exists(Window window) {
  if (window == 0 || !connection_->alive()) return false;
  XWindowAttributes attributes;
  ErrorTrap trap(display());
  Status status = XGetWindowAttributes(display(), window, &attributes);
  return !trap.failed() && status != 0;
}

bool X11Desktop::isWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return window > 0 && exists(static_cast<Window>(window));
}

Window X11Desktop::topLevel(Window window) {
  ErrorTrap trap(display());
  Window top = window;
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display(), top, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    top = parent;
  }
  return trap.failed() ? None : top;
}

std::optional<Rect> X11Desktop::windowRect(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return std::nullopt;
  Window top = topLevel(static_cast<Window>(handle));
  if (top == None) return std::nullopt;
  ErrorTrap trap(display());
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display(), top, &attributes) || trap.failed()) return std::nullopt;
  int x = attributes.x, y = attributes.y;
  if (top == connection_->root()) x = y = 0;
  int border = attributes.border_width;
  return Rect{x, y, x + attributes.width + 2 * border, y + attributes.height + 2 * border};
}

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

Point X11Desktop::clientToScreen(WindowHandle handle, Point point) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return point;
  ErrorTrap trap(display());
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(display(), static_cast<Window>(handle), connection_->root(), point.x, point.y, &x, &y,
                             &child) ||
      trap.failed()) {
    return point;
  }
  return {x, y};
}

WindowHandle X11Desktop::windowFromPoint(Point point) {
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return kNoWindow;
  ErrorTrap trap(display());
  Window root = connection_->root();
  Atom wm_state = XInternAtom(display(), "WM_STATE", False);
  Window window = root, top = None;
  bool in_client = false;
  for (int depth = 0; depth < 64; ++depth) {
    int x, y;
    Window child = None;
    if (!XTranslateCoordinates(display(), root, window, point.x, point.y, &x, &y, &child) || child == None) break;
    window = child;
    if (top == None) top = child;
    in_client = in_client || HasProperty(window, wm_state);
  }
  if (trap.failed()) return static_cast<WindowHandle>(root);
  // A window manager's frame (its title bar, its border) stands for the
  // program's window inside it, the one a window manager marks with
  // WM_STATE: on other systems frame and window are one.
  if (!in_client && top != None) {
    if (Window client = FindClient(top, wm_state); client != None) return static_cast<WindowHandle>(client);
  }
  return static_cast<WindowHandle>(window);
}

bool X11Desktop::HasProperty(Window window, Atom property) {
  Atom type = None;
  int format;
  unsigned long items, left;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(display(), window, property, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                  &left, &data);
  if (data) XFree(data);
  return status == Success && type != None;
}

Window X11Desktop::FindClient(Window frame, Atom wm_state) {
  // Breadth first, as the client lies near the top of its frame.
  std::vector<Window> level{frame};
  for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      if (HasProperty(w, wm_state)) return w;
      Window root_return, parent;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display(), w, &root_return, &parent, &children, &count) && children) {
        next.insert(next.end(), children, children + count);
        XFree(children);
      }
    }
    level = std::move(next);
  }
  return None;
}

std::string X11Desktop::windowText(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return {};
  Window window = static_cast<Window>(handle);
  ErrorTrap trap(display());
  Atom net_name = XInternAtom(display(), "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display(), "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long items, left;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display(), window, net_name, 0, 4096, False, utf8, &type, &format, &items, &left, &data) ==
          Success &&
      type == utf8 && data) {
    std::string name(reinterpret_cast<char*>(data), items);
    XFree(data);
    return name;
  }
  if (data) XFree(data);
  XTextProperty property{};
  std::string name;
  if (XGetWMName(display(), window, &property) && property.value) {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display(), &property, &list, &count) >= Success && list && count > 0) {
      name = list[0];
    }
    if (list) XFreeStringList(list);
    XFree(property.value);
  }
  if (trap.failed()) return {};
  return name;
}

std::string X11Desktop::className(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return {};
  ErrorTrap trap(display());
  XClassHint hint{};
  std::string name;
  if (XGetClassHint(display(), static_cast<Window>(handle), &hint)) {
    if (hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (trap.failed()) return {};
  return name;
}

WindowHandle X11Desktop::desktopWindow() {
  return static_cast<WindowHandle>(connection_->root());
}

namespace {

unsigned ModifierMask(int32_t vk) {
  switch (vk) {
    case kVkShift: return ShiftMask;
    case kVkControl: return ControlMask;
    case kVkMenu: return Mod1Mask;
    default: return 0;
  }
}

// The point packed into the low 32 bits of lParam: x in the low word, y in
// the high word, both signed.
Point Unpack(int64_t lparam) {
  uint32_t bits = static_cast<uint32_t>(lparam);
  return {static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
}

// The fields every pointer and key event sent to a window shares: where it
// happened, in the window and on the screen.
template <typename Event>
void Address(Event& e, int type, Display* display, Window window, Window root, Point at, unsigned state) {
  e.type = type;
  e.display = display;
  e.window = window;
  e.root = root;
  e.subwindow = None;
  e.time = CurrentTime;
  e.x = at.x;
  e.y = at.y;
  Window child;
  XTranslateCoordinates(display, window, root, at.x, at.y, &e.x_root, &e.y_root, &child);
  e.state = state;
  e.same_screen = True;
}

}  // namespace

void X11Desktop::sendButton(Window window, Point at, unsigned button, bool press, unsigned state) {
  // The state holds what was down before the event: a release includes its
  // own button.
  unsigned button_mask = button <= 5 ? (Button1Mask << (button - 1)) : 0;
  XEvent event{};
  Address(event.xbutton, press ? ButtonPress : ButtonRelease, display(), window, connection_->root(), at,
          state | (press ? 0 : button_mask));
  event.xbutton.button = button;
  XSendEvent(display(), window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
}

void X11Desktop::sendKey(Window window, int32_t vk, bool press) {
  std::optional<Keyboard::Placement> key = keyboard_->place(VirtualKeyToKeysym(vk));
  if (!key) return;
  unsigned& modifiers = posted_modifiers_[static_cast<WindowHandle>(window)];
  XEvent event{};
  Address(event.xkey, press ? KeyPress : KeyRelease, display(), window, connection_->root(), {1, 1}, modifiers);
  event.xkey.keycode = key->code;
  XSendEvent(display(), window, True, press ? KeyPressMask : KeyReleaseMask, &event);
  keyboard_->noteStroke(key->code, false);
  if (unsigned mask = ModifierMask(vk)) modifiers = press ? (modifiers | mask) : (modifiers & ~mask);
}

void X11Desktop::postMessage(WindowHandle handle, uint32_t message, uint64_t wparam, int64_t lparam) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return;
  Window window = static_cast<Window>(handle);
  ErrorTrap trap(display());  // the window may be gone: the message is lost
  unsigned modifiers = posted_modifiers_[handle];
  Point at = Unpack(lparam);
  switch (message) {
    case kWmMouseMove: {
      XEvent event{};
      Address(event.xmotion, MotionNotify, display(), window, connection_->root(), at, modifiers);
      event.xmotion.is_hint = NotifyNormal;
      XSendEvent(display(), window, True, PointerMotionMask, &event);
      break;
    }
    case kWmLButtonDown: sendButton(window, at, 1, true, modifiers); break;
    case kWmLButtonUp: sendButton(window, at, 1, false, modifiers); break;
    case kWmRButtonDown: sendButton(window, at, 3, true, modifiers); break;
    case kWmRButtonUp: sendButton(window, at, 3, false, modifiers); break;
    case kWmMButtonDown: sendButton(window, at, 2, true, modifiers); break;
    case kWmMButtonUp: sendButton(window, at, 2, false, modifiers); break;
    case kWmLButtonDblClk:
    case kWmRButtonDblClk:
    case kWmMButtonDblClk: {
      // X has no double-click event: the second click makes it one.
      unsigned button = message == kWmLButtonDblClk ? 1 : message == kWmRButtonDblClk ? 3 : 2;
      sendButton(window, at, button, true, modifiers);
      sendButton(window, at, button, false, modifiers);
      break;
    }
    case kWmMouseWheel: {
      // The wheel's point is in screen coordinates.
      int x = 0, y = 0;
      Window child;
      XTranslateCoordinates(display(), connection_->root(), window, at.x, at.y, &x, &y, &child);
      unsigned button = static_cast<int16_t>(wparam >> 16) > 0 ? 4 : 5;
      sendButton(window, {x, y}, button, true, modifiers);
      sendButton(window, {x, y}, button, false, modifiers);
      break;
    }
    case kWmKeyDown:
    case kWmSysKeyDown: sendKey(window, static_cast<int32_t>(wparam), true); break;
    case kWmKeyUp:
    case kWmSysKeyUp: sendKey(window, static_cast<int32_t>(wparam), false); break;
    default: break;  // WM_CONTEXTMENU and others have no X counterpart
  }
  if (trap.failed()) posted_modifiers_.erase(handle);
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

void X11Desktop::setClipboardText(std::string_view text) {
  if (clipboard_) clipboard_->setText(text);
}

}  // namespace quillon::platform::x11
