#include "platform/wayland/wayland_keymap.h"

#include <algorithm>
#include <cstdio>

namespace quillon::platform::wayland {
namespace {

struct KeymapDeleter {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;
using StatePtr = std::unique_ptr<xkb_state, StateDeleter>;

// Xkb key codes are the Linux ones plus 8.
constexpr uint32_t kXkbOffset = 8;
// The key codes X clients (through XWayland) can take.
constexpr uint32_t kLastCode = 255;

// The position of the brace closing the section that starts at `at`.
size_t SectionEnd(const std::string& text, size_t at) {
  size_t open = text.find('{', at);
  if (open == std::string::npos) return std::string::npos;
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i;
  }
  return std::string::npos;
}

// Keys a script never presses by name nor types with: the extra keys of
// multimedia keyboards (but the three volume keys, which have virtual-key
// codes). Texts take them over.
bool Spareable(xkb_keysym_t sym) {
  if (sym == XKB_KEY_XF86AudioMute || sym == XKB_KEY_XF86AudioLowerVolume || sym == XKB_KEY_XF86AudioRaiseVolume) {
    return false;
  }
  return sym == XKB_KEY_NoSymbol || (sym >= 0x1008FF00 && sym <= 0x1008FFFF);
}

}  // namespace

Keymap::~Keymap() {
  if (context_) xkb_context_unref(context_);
}

std::unique_ptr<Keymap> Keymap::Make() {
  std::unique_ptr<Keymap> map(new Keymap());
  map->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!map->context_) return nullptr;
  KeymapPtr keymap(xkb_keymap_new_from_names(map->context_, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return nullptr;
  char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return nullptr;
  map->base_ = text;
  std::free(text);

  // What each key types plainly and with Shift.
  StatePtr plain(xkb_state_new(keymap.get()));
  StatePtr shifted(xkb_state_new(keymap.get()));
  if (!plain || !shifted) return nullptr;
  xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
  if (shift != XKB_MOD_INVALID) xkb_state_update_mask(shifted.get(), 1u << shift, 0, 0, 0, 0, 0);
  for (uint32_t code = xkb_keymap_min_keycode(keymap.get()); code <= std::min(kLastCode, xkb_keymap_max_keycode(keymap.get()));
       ++code) {
    if (code < kXkbOffset) continue;
    uint32_t linux_code = code - kXkbOffset;
    if (xkb_keymap_num_layouts_for_key(keymap.get(), code) == 0) {
      const char* name = xkb_keymap_key_get_name(keymap.get(), code);
      bool named = name != nullptr;
      map->spare_.push_back({code, named ? name : "QN" + std::to_string(code), named});
      continue;
    }
    xkb_keysym_t sym = xkb_state_key_get_one_sym(plain.get(), code);
    xkb_keysym_t upper = xkb_state_key_get_one_sym(shifted.get(), code);
    if (Spareable(sym) && Spareable(upper)) {
      map->spare_.push_back({code, xkb_keymap_key_get_name(keymap.get(), code), true});
      continue;
    }
    if (sym != XKB_KEY_NoSymbol) map->layout_.try_emplace(sym, Stroke{linux_code, false});
    if (upper != XKB_KEY_NoSymbol && upper != sym) map->layout_.try_emplace(upper, Stroke{linux_code, true});
  }
  if (auto it = map->layout_.find(XKB_KEY_Shift_L); it != map->layout_.end()) map->shift_code_ = it->second.code;
  map->rebuild();
  return map;
}

std::optional<Keymap::Stroke> Keymap::find(xkb_keysym_t keysym) const {
  if (auto it = layout_.find(keysym); it != layout_.end()) return it->second;
  if (auto it = bound_.find(keysym); it != bound_.end()) return Stroke{spare_[it->second].xkb_code - kXkbOffset, false};
  return std::nullopt;
}

void Keymap::used(uint32_t code) {
  for (Spare& key : spare_) {
    if (key.xkb_code == code + kXkbOffset) key.last_used = ++clock_;
  }
}

bool Keymap::bind(const std::vector<xkb_keysym_t>& needed) {
  // What must be bound, first needed first, as many as the spare keys take.
  std::vector<xkb_keysym_t> missing;
  std::vector<bool> keep(spare_.size(), false);
  size_t wanted = 0;
  for (xkb_keysym_t sym : needed) {
    if (wanted == spare_.size()) break;
    if (sym == XKB_KEY_NoSymbol || layout_.count(sym)) continue;
    if (auto it = bound_.find(sym); it != bound_.end()) {
      if (!keep[it->second]) keep[it->second] = true, ++wanted;
      continue;
    }
    if (std::find(missing.begin(), missing.end(), sym) != missing.end()) continue;
    missing.push_back(sym);
    ++wanted;
  }
  if (missing.empty()) return false;
  // The keys free to take them: empty ones, then the least recently used.
  std::vector<size_t> free;
  for (size_t i = 0; i < spare_.size(); ++i) {
    if (!keep[i]) free.push_back(i);
  }
  std::stable_sort(free.begin(), free.end(), [this](size_t a, size_t b) {
    bool empty_a = spare_[a].keysym == 0, empty_b = spare_[b].keysym == 0;
    if (empty_a != empty_b) return empty_a;
    return spare_[a].last_used < spare_[b].last_used;
  });
  for (size_t i = 0; i < missing.size() && i < free.size(); ++i) {
    Spare& key = spare_[free[i]];
    if (key.keysym) bound_.erase(key.keysym);
    key.keysym = missing[i];
    key.last_used = ++clock_;
    bound_[key.keysym] = free[i];
  }
  rebuild();
  return true;
}

void Keymap::rebuild() {
  std::string names, symbols;
  for (const Spare& key : spare_) {
    if (!key.keysym) continue;
    if (!key.named) names += "\t<" + key.name + "> = " + std::to_string(key.xkb_code) + ";\n";
    char sym[16];
    std::snprintf(sym, sizeof sym, "0x%08x", key.keysym);
    symbols += "\tkey <" + key.name + "> { [ " + sym + " ] };\n";
  }
  text_ = base_;
  // Symbols first: they lie after the key codes, whose insertion would move them.
  size_t section = text_.find("xkb_symbols");
  size_t end = section == std::string::npos ? std::string::npos : SectionEnd(text_, section);
  if (end != std::string::npos) text_.insert(end, symbols);
  section = text_.find("xkb_keycodes");
  end = section == std::string::npos ? std::string::npos : SectionEnd(text_, section);
  if (end != std::string::npos) text_.insert(end, names);
  text_.push_back('\0');
}

xkb_keysym_t Keymap::CharacterKeysym(char32_t c) {
  switch (c) {
    case '\r':
    case '\n': return XKB_KEY_Return;
    case '\t': return XKB_KEY_Tab;
    case '\b': return XKB_KEY_BackSpace;
    default: break;
  }
  if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return XKB_KEY_NoSymbol;
  return xkb_utf32_to_keysym(c);
}

}  // namespace quillon::platform::wayland
