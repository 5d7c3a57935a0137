// Input as if from the devices: the pointer, the buttons, the keys and typed
// characters, through XTest.

#include "platform/x11/x11_desktop_impl.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quillon::platform::x11 {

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

}  // namespace quillon::platform::x11
