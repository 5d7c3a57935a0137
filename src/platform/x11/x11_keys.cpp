#include "platform/x11/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <thread>
#include <set>
#include <unordered_map>

namespace quillon::platform::x11 {

KeySym VirtualKeyToKeysym(int32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);  // F1 to F24
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  static const std::unordered_map<int32_t, KeySym> keys = {
      {0x03, XK_Break},      {0x08, XK_BackSpace},   {0x09, XK_Tab},          {0x0C, XK_Clear},
      {0x0D, XK_Return},     {0x10, XK_Shift_L},     {0x11, XK_Control_L},    {0x12, XK_Alt_L},
      {0x13, XK_Pause},      {0x14, XK_Caps_Lock},   {0x1B, XK_Escape},       {0x20, XK_space},
      {0x21, XK_Prior},      {0x22, XK_Next},        {0x23, XK_End},          {0x24, XK_Home},
      {0x25, XK_Left},       {0x26, XK_Up},          {0x27, XK_Right},        {0x28, XK_Down},
      {0x29, XK_Select},     {0x2A, XK_Print},       {0x2B, XK_Execute},      {0x2C, XK_Print},
      {0x2D, XK_Insert},     {0x2E, XK_Delete},      {0x2F, XK_Help},         {0x5B, XK_Super_L},
      {0x5C, XK_Super_R},    {0x5D, XK_Menu},        {0x6A, XK_KP_Multiply},  {0x6B, XK_KP_Add},
      {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
      {0x90, XK_Num_Lock},   {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},
      {0xA2, XK_Control_L},  {0xA3, XK_Control_R},   {0xA4, XK_Alt_L},        {0xA5, XK_Alt_R},
      {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume}, {0xAF, XF86XK_AudioRaiseVolume},
      {0xBA, XK_semicolon},  {0xBB, XK_equal},       {0xBC, XK_comma},        {0xBD, XK_minus},
      {0xBE, XK_period},     {0xBF, XK_slash},       {0xC0, XK_grave},        {0xDB, XK_bracketleft},
      {0xDC, XK_backslash},  {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
  };
  auto it = keys.find(vk);
  return it == keys.end() ? NoSymbol : it->second;
}

KeySym CharacterToKeysym(char32_t c) {
  switch (c) {
    case '\r':
    case '\n': return XK_Return;
    case '\t': return XK_Tab;
    case '\b': return XK_BackSpace;
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) return NoSymbol;
  if (c <= 0xFF) return c;  // Latin-1 keysyms are the code points
  return 0x01000000 | c;
}

Keyboard::Keyboard(const Connection& connection) : connection_(connection), display_(connection.display()) {
  load();
  for (int code = min_code_; code <= max_code_; ++code) {
    bool empty = true;
    for (int k = 0; k < per_code_; ++k) {
      if (map_[static_cast<size_t>((code - min_code_) * per_code_ + k)] != NoSymbol) empty = false;
    }
    if (empty) spare_.push_back(static_cast<KeyCode>(code));
  }
}

Keyboard::~Keyboard() {
  // A server that went away, even during these calls, is not waited for.
  std::vector<KeySym> nothing(static_cast<size_t>(per_code_), NoSymbol);
  for (KeyCode code : bound_) {
    if (!connection_.alive()) return;
    XChangeKeyboardMapping(display_, code, per_code_, nothing.data(), 1);
  }
  if (!bound_.empty() && connection_.alive()) XSync(display_, False);
}

void Keyboard::load() {
  XDisplayKeycodes(display_, &min_code_, &max_code_);
  int count = max_code_ - min_code_ + 1;
  KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code_), count, &per_code_);
  if (!syms || per_code_ < 1) {
    per_code_ = 1;
    map_.assign(static_cast<size_t>(count), NoSymbol);
  } else {
    map_.assign(syms, syms + static_cast<size_t>(count * per_code_));
  }
  if (syms) XFree(syms);
}

std::optional<Keyboard::Placement> Keyboard::find(KeySym keysym) const {
  // The plain level of any key first, then a shifted level.
  for (int level = 0; level < 2 && level < per_code_; ++level) {
    for (int code = min_code_; code <= max_code_; ++code) {
      if (map_[static_cast<size_t>((code - min_code_) * per_code_ + level)] == keysym) {
        return Placement{static_cast<KeyCode>(code), level == 1};
      }
    }
  }
  return std::nullopt;
}

std::optional<Keyboard::Placement> Keyboard::place(KeySym keysym, bool typed) {
  if (keysym == NoSymbol) return std::nullopt;
  std::optional<size_t> at = typed ? follow(keysym) : std::nullopt;
  if (!at) load();  // the layout may have changed since the last stroke
  if (std::optional<Placement> found = find(keysym)) return found;
  if (spare_.empty()) return std::nullopt;
  if (at) return bindAhead(*at);
  KeyCode code = spare_[next_spare_];
  next_spare_ = (next_spare_ + 1) % spare_.size();
  pause();
  bind(code, keysym);
  XSync(display_, False);
  last_change_ = std::chrono::steady_clock::now();
  return placementOn(code, keysym);
}

void Keyboard::prepare(std::vector<KeySym> keysyms) {
  load();
  plan_ = std::move(keysyms);
  planned_ = 0;
}

std::optional<size_t> Keyboard::follow(KeySym keysym) {
  // A plan tells a character repeated in a row once.
  if (planned_ > 0 && planned_ <= plan_.size() && plan_[planned_ - 1] == keysym) return planned_ - 1;
  if (planned_ >= plan_.size()) {
    plan_.clear();
    return std::nullopt;
  }
  auto it = std::find(plan_.begin() + static_cast<std::ptrdiff_t>(planned_), plan_.end(), keysym);
  if (it == plan_.end()) {
    plan_.clear();
    return std::nullopt;
  }
  size_t at = static_cast<size_t>(it - plan_.begin());
  planned_ = at + 1;
  return at;
}

std::optional<Keyboard::Placement> Keyboard::bindAhead(size_t at) {
  // The keysyms the layout lacks, in the order the text needs them from
  // here on, as many as there are spare keycodes.
  std::set<KeyCode> spare(spare_.begin(), spare_.end());
  auto in_layout = [&](KeySym keysym) {
    std::optional<Placement> found = find(keysym);
    return found && !spare.count(found->code);
  };
  std::vector<KeySym> wanted;
  for (size_t i = at; i < plan_.size() && wanted.size() < spare_.size(); ++i) {
    KeySym keysym = plan_[i];
    if (keysym == NoSymbol || in_layout(keysym)) continue;
    if (std::find(wanted.begin(), wanted.end(), keysym) == wanted.end()) wanted.push_back(keysym);
  }
  // Spare keycodes that already hold a wanted keysym keep it; the others
  // take the wanted keysyms not yet bound.
  std::vector<KeyCode> free;
  std::vector<KeySym> unbound = wanted;
  for (KeyCode code : spare_) {
    bool keep = false;
    for (int level = 0; level < 2 && level < per_code_; ++level) {
      KeySym held = map_[static_cast<size_t>((code - min_code_) * per_code_ + level)];
      auto it = held == NoSymbol ? unbound.end() : std::find(unbound.begin(), unbound.end(), held);
      if (it != unbound.end()) unbound.erase(it), keep = true;
    }
    if (!keep) free.push_back(code);
  }
  pause();
  for (size_t i = 0; i < unbound.size() && i < free.size(); ++i) bind(free[i], unbound[i]);
  XSync(display_, False);
  last_change_ = std::chrono::steady_clock::now();
  return find(plan_[at]);
}

void Keyboard::pause() {
  // A client that reads a key event while the keymap changes under it may
  // never learn of the change (Xlib loads its keymap when the first key
  // arrives and only then asks to be told of changes), and a key sent
  // before a change must be read with the keymap it was sent for. Leaving
  // the clients a moment after the last key event and the last change
  // avoids that.
  auto since = std::chrono::steady_clock::now() - std::max(last_change_, last_stroke_);
  if (since < kChangeDistance) {
    XSync(display_, False);
    std::this_thread::sleep_for(kChangeDistance - since);
  }
}

void Keyboard::bind(KeyCode code, KeySym keysym) {
  KeySym lower = keysym, upper = keysym;
  XConvertCase(keysym, &lower, &upper);
  std::vector<KeySym> syms(static_cast<size_t>(per_code_), NoSymbol);
  syms[0] = lower;
  if (per_code_ > 1) syms[1] = upper;
  XChangeKeyboardMapping(display_, code, per_code_, syms.data(), 1);
  bound_.insert(code);
  // Keep the map in step with the change, for the lookups that follow.
  for (int k = 0; k < per_code_; ++k) map_[static_cast<size_t>((code - min_code_) * per_code_ + k)] = syms[static_cast<size_t>(k)];
}

Keyboard::Placement Keyboard::placementOn(KeyCode code, KeySym keysym) const {
  KeySym lower = keysym, upper = keysym;
  XConvertCase(keysym, &lower, &upper);
  return Placement{code, per_code_ > 1 && keysym == upper && upper != lower};
}

}  // namespace quillon::platform::x11
