// Window messages posted to a bound window, as X events sent to it.

#include "platform/x11/x11_desktop_impl.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace quillon::platform::x11 {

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

}  // namespace quillon::platform::x11
