#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillon::platform::wayland {

// The keymap a virtual keyboard hands the compositor: the user's layout
// (xkbcommon's defaults, which the XKB_DEFAULT_* variables change), with the
// characters it lacks bound to keycodes it leaves empty.
//
// A client reads every key with the keymap it received last, and the
// compositor hands a client the keymap and the keys in the order they were
// sent, so a key sent after a change means what the new keymap says and
// one sent before it what the old one said: no key has to rest before it
// may be bound anew.
class Keymap {
 public:
  // Nothing when xkbcommon cannot compile the layout.
  static std::unique_ptr<Keymap> Make();
  ~Keymap();
  Keymap(const Keymap&) = delete;
  Keymap& operator=(const Keymap&) = delete;

  // A key that types a keysym: its Linux key code, and whether Shift must
  // be held for it.
  struct Stroke {
    uint32_t code;
    bool shift;
    bool operator==(const Stroke&) const = default;
  };
  std::optional<Stroke> find(xkb_keysym_t keysym) const;
  // Binds the keysyms of `needed` that the keymap lacks (the first is needed
  // now, the others soon after, in that order) on the spare keys, taking
  // the ones used least recently; as many as there are spare keys. True
  // when the keymap changed.
  bool bind(const std::vector<xkb_keysym_t>& needed);
  // Marks a spare key used, for the choice of the next one to bind anew.
  void used(uint32_t code);
  // The keymap as XKB text, with its terminating zero, as the compositor
  // takes it.
  const std::string& text() const { return text_; }
  size_t spareKeys() const { return spare_.size(); }
  // The Linux key code of the layout's Shift key.
  uint32_t shiftCode() const { return shift_code_; }

  // The keysym a character types: Return for CR and LF, Tab, BackSpace;
  // 0 for other control characters.
  static xkb_keysym_t CharacterKeysym(char32_t codepoint);

 private:
  struct Spare {
    uint32_t xkb_code;
    std::string name;
    bool named;  // the layout names the key; otherwise the keymap's text adds the name
    xkb_keysym_t keysym = 0;
    uint64_t last_used = 0;
  };
  Keymap() = default;
  void rebuild();

  xkb_context* context_ = nullptr;
  std::string base_;  // the layout's own text
  std::string text_;
  std::unordered_map<xkb_keysym_t, Stroke> layout_;
  std::vector<Spare> spare_;
  std::unordered_map<xkb_keysym_t, size_t> bound_;  // keysym -> spare key
  uint64_t clock_ = 0;
  uint32_t shift_code_ = 42;
};

}  // namespace quillon::platform::wayland
