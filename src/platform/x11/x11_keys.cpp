#include "platform/x11/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>
#include <X11/Xutil.h>

#include <stdlib.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace quillon::platform::x11 {

namespace {

using Clock = Keyboard::Clock;
using namespace std::chrono_literals;

// Between a key event and a change of the keymap, and between two changes.
constexpr Clock::duration kChangeDistance = 40ms;
// How long a key rests before it may mean another keysym: many times what a
// program that stalls now and then, or waits for a busy CPU, takes to read
// its events. More on a busy machine, up to the most.
constexpr Clock::duration kQuietLeast = 500ms;
constexpr Clock::duration kQuietMost = 3s;
// Bound keys are kept this long after their last use (and at least their
// quiet time), for the texts that follow.
constexpr Clock::duration kKeep = 2s;
// How long a slow answer of the server counts as a sign of a busy machine.
constexpr Clock::duration kAnswerMemory = 10s;

}  // namespace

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

Keyboard::Keyboard(const Connection& connection, Rest rest, std::function<void()> changed)
    : connection_(connection), display_(connection.display()), rest_(std::move(rest)), changed_(std::move(changed)) {
  std::vector<KeySym> map = readKeymap();
  for (int code = min_code_; code <= max_code_; ++code) {
    auto row = map.begin() + (code - min_code_) * per_code_;
    if (std::all_of(row, row + per_code_, [](KeySym s) { return s == NoSymbol; })) {
      spare_.push_back(SpareKey{static_cast<KeyCode>(code)});
    }
  }
  index(map);
}

Keyboard::~Keyboard() {
  changed_ = nullptr;
  restoreAll(true);
}

std::vector<KeySym> Keyboard::readKeymap() {
  Clock::time_point asked = Clock::now();
  XDisplayKeycodes(display_, &min_code_, &max_code_);
  int count = max_code_ - min_code_ + 1;
  KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code_), count, &per_code_);
  std::vector<KeySym> map;
  if (!syms || per_code_ < 1) {
    per_code_ = 1;
    map.assign(static_cast<size_t>(count), NoSymbol);
  } else {
    map.assign(syms, syms + static_cast<size_t>(count * per_code_));
  }
  if (syms) XFree(syms);
  Clock::time_point answered = Clock::now();
  if (answered - asked >= slowest_answer_ || answered - slowest_answer_at_ > kAnswerMemory) {
    slowest_answer_ = answered - asked;
    slowest_answer_at_ = answered;
  }
  return map;
}

void Keyboard::index(const std::vector<KeySym>& map) {
  auto at = [&](int code, int level) { return map[static_cast<size_t>((code - min_code_) * per_code_ + level)]; };
  std::vector<bool> spare(256, false);
  for (SpareKey& key : spare_) {
    spare[key.code] = true;
    bool inside = key.code >= min_code_ && key.code <= max_code_;
    bool empty = inside;
    for (int k = 0; inside && k < per_code_; ++k) empty = empty && at(key.code, k) == NoSymbol;
    bool ours = inside && at(key.code, 0) == key.held[0] && (per_code_ < 2 || at(key.code, 1) == key.held[1]);
    // A key another program bound is left to it, until it is empty again.
    key.foreign = !empty && !ours;
    if (empty || key.foreign) key.held[0] = key.held[1] = NoSymbol, key.whole = false;
  }
  // The plain level of any key first, then a shifted level.
  layout_.clear();
  for (int level = 0; level < 2 && level < per_code_; ++level) {
    for (int code = min_code_; code <= max_code_; ++code) {
      if (spare[static_cast<size_t>(code)] || at(code, level) == NoSymbol) continue;
      layout_.emplace(at(code, level), Placement{static_cast<KeyCode>(code), level == 1});
    }
  }
  // Two keysyms to a spare key need a Shift key to reach the second.
  levels_ = per_code_ >= 2 && layout_.count(XK_Shift_L) ? 2 : 1;
}

void Keyboard::load() { index(readKeymap()); }

std::optional<KeyCode> Keyboard::shiftKey() const {
  auto it = layout_.find(XK_Shift_L);
  if (it == layout_.end()) return std::nullopt;
  return it->second.code;
}

std::optional<Keyboard::Placement> Keyboard::lookup(KeySym keysym, bool typed) const {
  if (auto it = layout_.find(keysym); it != layout_.end()) return it->second;
  for (const SpareKey& key : spare_) {
    if (key.foreign) continue;
    // A key pressed on its own is pressed without Shift.
    for (int level = 0; level < (typed ? levels_ : 1); ++level) {
      if (key.held[level] == keysym) return Placement{key.code, level == 1};
    }
  }
  return std::nullopt;
}

Keyboard::Binding Keyboard::binding(KeySym keysym, bool typed) const {
  KeySym lower = keysym, upper = keysym;
  XConvertCase(keysym, &lower, &upper);
  // A letter takes a key with both its cases (Caps Lock and Shift then do
  // to it what they do to letters), and a keypad key one of its own, as
  // NumLock picks its level.
  bool whole = !typed || levels_ < 2 || lower != upper || IsKeypadKey(keysym);
  return whole ? Binding{lower, upper, true} : Binding{keysym, NoSymbol, false};
}

bool Keyboard::holds(const SpareKey& key, const Binding& binding) const {
  if (key.foreign) return false;
  if (binding.whole) return key.whole && key.held[0] == binding.keysym;
  return key.held[0] == binding.keysym || (levels_ > 1 && !key.whole && key.held[1] == binding.keysym);
}

std::optional<Keyboard::Placement> Keyboard::place(KeySym keysym, bool typed) {
  if (keysym == NoSymbol) return std::nullopt;
  std::optional<size_t> at = typed ? follow(keysym) : std::nullopt;
  if (!at) load();  // the layout may have changed since the last stroke
  if (std::optional<Placement> found = lookup(keysym, typed)) return found;
  bind(needed(binding(keysym, typed), at));
  return lookup(keysym, typed);
}

void Keyboard::prepare(std::vector<KeySym> keysyms) {
  load();
  plan_ = std::move(keysyms);
  planned_ = 0;
  // Bound before the first key, all of them when the spare keys hold them.
  for (size_t i = 0; i < plan_.size(); ++i) {
    if (plan_[i] == NoSymbol || layout_.count(plan_[i])) continue;
    bind(needed(binding(plan_[i], true), i));
    break;
  }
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

void Keyboard::noteStroke(KeyCode code, bool down) {
  last_stroke_ = Clock::now();
  for (SpareKey& key : spare_) {
    if (key.code != code) continue;
    key.used = last_stroke_;
    key.down = down;
    break;
  }
}

std::vector<Keyboard::Binding> Keyboard::needed(const Binding& first, std::optional<size_t> at) const {
  int room = 0;
  for (const SpareKey& key : spare_) {
    if (!key.foreign && !key.down) room += levels_;
  }
  std::vector<Binding> needs;
  auto add = [&](const Binding& b) {
    for (const Binding& n : needs) {
      if (n.keysym == b.keysym && n.whole == b.whole) return true;
    }
    int takes = b.whole ? levels_ : 1;
    if (takes > room) return false;
    room -= takes;
    needs.push_back(b);
    return true;
  };
  if (!add(first) || !at) return needs;
  for (size_t i = *at; i < plan_.size(); ++i) {
    KeySym keysym = plan_[i];
    if (keysym == NoSymbol || layout_.count(keysym)) continue;
    if (!add(binding(keysym, true))) break;
  }
  return needs;
}

Keyboard::Batch Keyboard::assign(const std::vector<Binding>& needs) {
  struct Draft {
    SpareKey* key;
    KeySym row[2];
    bool whole;
    bool free[2];
  };
  std::vector<Draft> drafts;
  for (SpareKey& key : spare_) {
    if (key.foreign) continue;
    Draft d{&key, {key.held[0], key.held[1]}, key.whole, {!key.down, !key.down && levels_ > 1}};
    // What the needs hold stays where it is; a letter's key is one piece.
    for (const Binding& b : needs) {
      if (!holds(key, b)) continue;
      for (int level = 0; level < 2; ++level) {
        if (key.whole || key.held[level] == b.keysym) d.free[level] = false;
      }
    }
    drafts.push_back(d);
  }
  // The least recently used keys first: they have rested the longest.
  std::stable_sort(drafts.begin(), drafts.end(),
                   [](const Draft& a, const Draft& b) { return a.key->used < b.key->used; });
  auto empty = [&](const Draft& d) { return d.free[0] && (levels_ < 2 || d.free[1]); };

  std::optional<size_t> urgent;  // the draft of the first binding missing
  for (const Binding& b : needs) {
    if (std::any_of(spare_.begin(), spare_.end(), [&](const SpareKey& key) { return holds(key, b); })) continue;
    bool first_missing = !urgent;
    Draft* to = nullptr;
    int level = 0;
    if (!b.whole) {
      // Beside a keysym that stays, so that keys stay empty for letters.
      for (Draft& d : drafts) {
        if (!d.whole && !empty(d) && (d.free[0] || d.free[1])) {
          to = &d;
          level = d.free[0] ? 0 : 1;
          break;
        }
      }
    }
    for (Draft& d : drafts) {
      if (!to && empty(d)) to = &d;
    }
    if (!to) {
      if (first_missing) break;  // the one needed now has no room: nothing else is bound before it
      continue;
    }
    if (b.whole) {
      to->row[0] = b.keysym;
      to->row[1] = b.upper;
      to->free[0] = to->free[1] = false;
    } else {
      if (to->whole) to->row[0] = to->row[1] = NoSymbol;  // never half of a letter's key
      to->row[level] = b.keysym;
      to->free[level] = false;
    }
    to->whole = b.whole;
    if (first_missing) urgent = static_cast<size_t>(to - drafts.data());
  }

  Batch batch;
  for (size_t i = 0; i < drafts.size(); ++i) {
    const Draft& d = drafts[i];
    if (d.row[0] == d.key->held[0] && d.row[1] == d.key->held[1] && d.whole == d.key->whole) continue;
    if (urgent == i) batch.urgent = batch.changes.size();
    batch.changes.push_back(Change{d.key, {d.row[0], d.row[1]}, d.whole});
  }
  return batch;
}

void Keyboard::bind(const std::vector<Binding>& needs) {
  // Rounds: what is bound is worked out again after every wait, as other
  // calls may have come in meanwhile.
  for (int round = 0; !needs.empty() && connection_.alive(); ++round) {
    load();  // what other programs did, and keys given back
    Batch batch = assign(needs);
    if (batch.changes.empty()) return;
    Clock::time_point now = Clock::now();
    Clock::duration quiet = quietTime();
    auto rested = [&](const Change& change) { return change.key->used + quiet <= now; };
    Clock::time_point ready = std::max(last_change_, last_stroke_) + kChangeDistance;
    bool last_round = round >= 8;
    if (batch.urgent && !rested(batch.changes[*batch.urgent]) && !last_round) {
      // The key needed now has not rested: the whole batch waits, so that
      // one wait serves it all.
      for (const Change& change : batch.changes) ready = std::max(ready, change.key->used + quiet);
    } else {
      std::erase_if(batch.changes, [&](const Change& change) { return !rested(change); });
    }
    if (ready > now && !last_round) {
      XSync(display_, False);  // the keys sent so far go out before the wait
      rest_(ready - now);
      continue;
    }
    apply(batch.changes);
    return;
  }
}

void Keyboard::apply(const std::vector<Change>& changes) {
  if (changes.empty() || !connection_.alive()) return;
  Clock::time_point now = Clock::now();
  for (const Change& change : changes) {
    std::vector<KeySym> row(static_cast<size_t>(per_code_), NoSymbol);
    row[0] = change.row[0];
    if (per_code_ > 1) row[1] = change.row[1];
    XChangeKeyboardMapping(display_, change.key->code, per_code_, row.data(), 1);
    change.key->held[0] = change.row[0];
    change.key->held[1] = change.row[1];
    change.key->whole = change.whole;
    change.key->changed = now;
  }
  XSync(display_, False);
  last_change_ = Clock::now();
  if (changed_) changed_();
}

Clock::duration Keyboard::quietTime() const {
  double load = 0;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  double busy = getloadavg(&load, 1) == 1 ? load / cores : 0;
  auto by_load = std::chrono::duration_cast<Clock::duration>(kQuietLeast * std::max(1.0, busy));
  // Our own requests answered late say the machine is busy now, before the
  // load average shows it.
  Clock::duration by_answers = Clock::now() - slowest_answer_at_ < kAnswerMemory ? slowest_answer_ * 25 : Clock::duration{};
  return std::clamp(std::max(by_load, by_answers), kQuietLeast, kQuietMost);
}

std::optional<Clock::time_point> Keyboard::restoreDue() const {
  Clock::duration keep = std::max(kKeep, quietTime());
  std::optional<Clock::time_point> due;
  for (const SpareKey& key : spare_) {
    if (!Bound(key) || key.down) continue;
    Clock::time_point at = std::max(key.used, key.changed) + keep;
    if (!due || at > *due) due = at;
  }
  if (due) due = std::max(*due, std::max(last_change_, last_stroke_) + kChangeDistance);
  return due;
}

void Keyboard::restoreIdle() {
  std::optional<Clock::time_point> due = restoreDue();
  if (due && Clock::now() >= *due) restoreAll(false);
}

void Keyboard::restoreAll(bool patient) {
  // A server that went away, even during the wait, is not waited for.
  if (!connection_.alive()) return;
  if (patient && std::any_of(spare_.begin(), spare_.end(), Bound)) {
    Clock::duration quiet = quietTime();
    Clock::time_point ready = std::max(last_change_, last_stroke_) + kChangeDistance;
    for (const SpareKey& key : spare_) {
      if (Bound(key)) ready = std::max(ready, key.used + quiet);
    }
    if (ready > Clock::now()) {
      XSync(display_, False);
      rest_(ready - Clock::now());
      if (!connection_.alive()) return;
    }
  }
  load();  // only keys that still hold what we bound are ours to give back
  std::vector<Change> changes;
  for (SpareKey& key : spare_) {
    if (Bound(key) && (patient || !key.down)) changes.push_back(Change{&key, {NoSymbol, NoSymbol}, false});
  }
  apply(changes);
}

}  // namespace quillon::platform::x11
