// The virtual keyboard's keymap: the layout's own keys, characters bound to
// spare keys and given up by the least recently used, and a text that
// xkbcommon (as every client) compiles to exactly those keys.

#include "platform/wayland/wayland_keymap.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillon::platform::wayland {
namespace {

struct Compiled {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  explicit Compiled(const std::string& text) {
    keymap = xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) state = xkb_state_new(keymap);
  }
  ~Compiled() {
    if (state) xkb_state_unref(state);
    if (keymap) xkb_keymap_unref(keymap);
    xkb_context_unref(context);
  }
  // What the key types on its plain level.
  char32_t typed(uint32_t linux_code) const {
    return xkb_keysym_to_utf32(xkb_state_key_get_one_sym(state, linux_code + 8));
  }
};

std::vector<xkb_keysym_t> Keysyms(std::u32string_view text) {
  std::vector<xkb_keysym_t> keysyms;
  for (char32_t c : text) keysyms.push_back(Keymap::CharacterKeysym(c));
  return keysyms;
}

TEST(WaylandKeymap, LayoutKeysAndCharacterKeysyms) {
  std::unique_ptr<Keymap> keymap = Keymap::Make();
  ASSERT_TRUE(keymap);
  EXPECT_GE(keymap->spareKeys(), 32u);
  EXPECT_EQ(keymap->find(Keymap::CharacterKeysym(U'a')), (Keymap::Stroke{30, false}));  // KEY_A
  EXPECT_EQ(keymap->find(Keymap::CharacterKeysym(U'A')), (Keymap::Stroke{30, true}));
  EXPECT_EQ(keymap->find(Keymap::CharacterKeysym(U'!')), (Keymap::Stroke{2, true}));   // Shift+1
  EXPECT_EQ(keymap->find(Keymap::CharacterKeysym(U'\n')), (Keymap::Stroke{28, false}));  // Return
  EXPECT_FALSE(keymap->find(Keymap::CharacterKeysym(U'你')));
  EXPECT_EQ(Keymap::CharacterKeysym(U'\x01'), static_cast<xkb_keysym_t>(XKB_KEY_NoSymbol));
  EXPECT_EQ(Keymap::CharacterKeysym(char32_t{0xD800}), static_cast<xkb_keysym_t>(XKB_KEY_NoSymbol));
  EXPECT_EQ(keymap->shiftCode(), 42u);
  Compiled plain(keymap->text());
  ASSERT_TRUE(plain.keymap);
}

TEST(WaylandKeymap, BoundCharactersCompileToTheirKeysAcrossManyChanges) {
  std::unique_ptr<Keymap> keymap = Keymap::Make();
  ASSERT_TRUE(keymap);
  // Many more characters than spare keys, bound a batch at a time as a
  // long text needs them.
  std::u32string text;
  for (char32_t c = U'一'; text.size() < 3 * keymap->spareKeys(); c += 7) text.push_back(c);
  text += U"éßЖ€😀";
  for (size_t at = 0; at < text.size();) {
    std::u32string_view rest = std::u32string_view(text).substr(at);
    ASSERT_TRUE(keymap->bind(Keysyms(rest)));
    Compiled compiled(keymap->text());
    ASSERT_TRUE(compiled.keymap) << "at " << at;
    size_t typed = 0;
    for (; at < text.size(); ++at, ++typed) {
      std::optional<Keymap::Stroke> stroke = keymap->find(Keymap::CharacterKeysym(text[at]));
      if (!stroke) break;
      ASSERT_FALSE(stroke->shift);
      ASSERT_EQ(compiled.typed(stroke->code), text[at]) << "at " << at;
      keymap->used(stroke->code);
    }
    ASSERT_GT(typed, 0u);
  }
}

TEST(WaylandKeymap, TheLeastRecentlyUsedKeyGoesFirst) {
  std::unique_ptr<Keymap> keymap = Keymap::Make();
  ASSERT_TRUE(keymap);
  std::u32string all;
  for (char32_t c = U'一'; all.size() < keymap->spareKeys(); ++c) all.push_back(c);
  ASSERT_TRUE(keymap->bind(Keysyms(all)));
  // All but the first used since: the first goes when one more is needed.
  for (size_t i = 1; i < all.size(); ++i) keymap->used(keymap->find(Keymap::CharacterKeysym(all[i]))->code);
  std::u32string one = U"龍";
  EXPECT_FALSE(keymap->bind(Keysyms(all.substr(1))));  // all there: no change
  ASSERT_TRUE(keymap->bind(Keysyms(one)));
  EXPECT_TRUE(keymap->find(Keymap::CharacterKeysym(U'龍')));
  EXPECT_FALSE(keymap->find(Keymap::CharacterKeysym(all[0])));
  for (size_t i = 1; i < all.size(); ++i) EXPECT_TRUE(keymap->find(Keymap::CharacterKeysym(all[i])));
}

}  // namespace
}  // namespace quillon::platform::wayland
