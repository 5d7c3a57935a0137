#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace quillon::platform::evdev {

// A keyboard layout and the state of its modifiers, as libxkbcommon keeps
// them, fed with Linux key codes: what a key types with the keys held.
class Keymap {
 public:
  // The US layout: xkbcommon's defaults, whatever the environment asks for.
  Keymap();
  ~Keymap();
  Keymap(const Keymap&) = delete;
  Keymap& operator=(const Keymap&) = delete;

  // A keymap in the text format (as a compositor hands it to its
  // clients); false, keeping the one before, when it does not compile.
  // The keys held and the locks start again from none.
  bool load(const std::string& text);

  void press(uint16_t code);
  void release(uint16_t code);
  // Caps Lock and Num Lock as the keyboard's lights show them.
  void setLocks(bool caps_lock, bool num_lock);

  // The character the key types now (UTF-8); empty for keys that type
  // none or a control character (Enter, Tab, Escape ...).
  std::string text(uint16_t code) const;
  // Whether the layout lets the key repeat while held (modifiers do not).
  bool repeats(uint16_t code) const;

 private:
  struct Free {
    void operator()(xkb_context* context) const;
    void operator()(xkb_keymap* keymap) const;
    void operator()(xkb_state* state) const;
  };
  void use(xkb_keymap* keymap);

  std::unique_ptr<xkb_context, Free> context_;
  std::unique_ptr<xkb_keymap, Free> keymap_;
  std::unique_ptr<xkb_state, Free> state_;
};

}  // namespace quillon::platform::evdev
