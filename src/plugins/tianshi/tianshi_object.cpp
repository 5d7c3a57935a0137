#include "plugins/tianshi/tianshi_object.h"

#include "core/text/encoding.h"

namespace quillon::plugins {

void TianShiObject::TypeChar(char32_t character) {
  if (object_.created()) object_.desktop().typeUnicode(character);
}

void TianShiObject::typeText(std::string_view text) {
  if (!object_.created()) return;
  std::u32string characters = Utf8ToUtf32(text);
  platform::Desktop& desktop = object_.desktop();
  desktop.prepareTyping(characters);
  for (size_t i = 0; i < characters.size(); ++i) {
    TypeChar(characters[i]);
    if (characters[i] == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') ++i;
    desktop.pumpingWait(50);
  }
}

}  // namespace quillon::plugins
