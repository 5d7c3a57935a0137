#pragma once

#include <string_view>

#include "input/input_component.h"
#include "plugins/input_object.h"

namespace quillon::plugins {

// Our TianShi object ("天使"): an input component that makes its input
// through the desktop (XTest on a real display). It can be created
// whenever there is a display.
class TianShiObject : public ObjectComponent<input::InputComponent> {
 public:
  explicit TianShiObject(platform::Desktop& desktop) : ObjectComponent(desktop) {}

  // "天使字符输入": every character through TypeChar, 50 ms after each; CR LF
  // counts as one character.
  void typeText(std::string_view text) override;

  // Types one character, whatever the keyboard layout; CR and LF are Enter.
  void TypeChar(char32_t character);
};

}  // namespace quillon::plugins
