#pragma once

#include <atomic>
#include <cstdint>

#include "input/input_component.h"
#include "platform/desktop.h"

namespace quillon::plugins {

// Whether the desktop has a display to put input on: our TianShi and Dm
// objects need nothing else.
bool HasDisplay(platform::Desktop& desktop);

// The input half of our TianShi and Dm objects: the methods those objects
// answer, under their names and with their arguments (virtual-key codes for
// keys, screen pixels for the cursor), acting through the desktop. Until it
// is created it is an empty object, and every call does nothing.
//
// Threads: any; the desktop keeps its own calls safe.
class InputObject {
 public:
  explicit InputObject(platform::Desktop& desktop) : desktop_(desktop) {}

  // Creates the object when there is a display; once created it stays so.
  bool create();
  bool created() const { return created_; }

  void MoveTo(int32_t x, int32_t y);
  void MoveR(int32_t dx, int32_t dy);
  void LeftClick();
  void LeftDoubleClick();
  void LeftDown();
  void LeftUp();
  void RightClick();
  void RightDown();
  void RightUp();
  void MiddleClick();
  void WheelUp();
  void WheelDown();
  void KeyPress(int32_t vk);
  void KeyDown(int32_t vk);
  void KeyUp(int32_t vk);

  // The foreground mouse and key operations as a script's rows make them
  // through one of these objects: which methods, in which order, with which
  // waits between them.
  void mouseAction(input::Button button, input::ButtonAction action);
  void keyAction(int32_t key, input::KeyActionKind action, int32_t modifier);

  platform::Desktop& desktop() { return desktop_; }

 private:
  void click(uint32_t down, uint32_t up);

  platform::Desktop& desktop_;
  std::atomic<bool> created_{false};
};

// An input component made of an InputObject: its operations go to the
// object's methods. Base is InputComponent or an interface derived from it.
template <typename Base>
class ObjectComponent : public Base {
 public:
  explicit ObjectComponent(platform::Desktop& desktop) : object_(desktop) {}

  bool enabled() const override { return object_.created(); }
  bool enable() override { return object_.create(); }
  void moveTo(int32_t x, int32_t y) override { object_.MoveTo(x, y); }
  void moveBy(int32_t dx, int32_t dy) override { object_.MoveR(dx, dy); }
  void mouseAction(input::Button button, input::ButtonAction action) override {
    object_.mouseAction(button, action);
  }
  void keyAction(int32_t key, input::KeyActionKind action, int32_t modifier) override {
    object_.keyAction(key, action, modifier);
  }

 protected:
  InputObject object_;
};

}  // namespace quillon::plugins
