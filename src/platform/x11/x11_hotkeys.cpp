#include "platform/x11/x11_hotkeys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace quillon::platform::x11 {
namespace {

// The modifier bit of the Num Lock key, whichever it is on this keyboard.
unsigned NumLockMask(Display* display) {
  unsigned mask = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  if (map && num_lock) {
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) mask = 1u << modifier;
      }
    }
  }
  if (map) XFreeModifiermap(map);
  return mask;
}

}  // namespace

std::unique_ptr<Hotkeys> Hotkeys::Open(const char* display_name) {
  std::unique_ptr<Connection> connection = Connection::Open(display_name);
  if (!connection) return nullptr;
  return std::unique_ptr<Hotkeys>(new Hotkeys(std::move(connection)));
}

Hotkeys::Hotkeys(std::unique_ptr<Connection> connection)
    : events_(std::move(connection)), display_(events_.display()) {
  // Without this a held key would repeat as release-press pairs.
  XkbSetDetectableAutoRepeat(display_, True, nullptr);
  // A press is handed on at once; the receiver takes it to its own thread.
  events_.start([this](XEvent& event) {
    if (event.type != KeyPress) return;
    auto it = keys_.find(static_cast<KeyCode>(event.xkey.keycode));
    if (it != keys_.end()) it->second.second(it->second.first);
  });
}

bool Hotkeys::add(int id, KeySym keysym, std::function<void(int)> fired) {
  std::lock_guard lock(events_.mutex());
  if (!events_.connection().alive()) return false;
  KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return false;
  unsigned num_lock = NumLockMask(display_);
  const unsigned variants[] = {0, LockMask, num_lock, LockMask | num_lock};
  ErrorTrap trap(display_);
  Window root = DefaultRootWindow(display_);
  for (unsigned modifiers : variants) XGrabKey(display_, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
  if (trap.failed()) {
    // Another client holds some of the combinations: let go of ours.
    for (unsigned modifiers : variants) XUngrabKey(display_, code, modifiers, root);
    return false;
  }
  keys_[code] = {id, std::move(fired)};
  return true;
}

}  // namespace quillon::platform::x11
