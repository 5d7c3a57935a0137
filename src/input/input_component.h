#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon::input {

// The form foreground input takes. Every run starts with Normal; the rows
// "DD驱动", "天使", "大漠" switch to a component and "正常鼠键" back.
enum class InputMode : int32_t { Normal = 0, DD = 1, TianShi = 2, Dm = 3 };

// A foreground mouse action, as the row texts name it: the button "左键",
// "右键", "中键" and the action "单击", "双击", "按下", "放开", "上滚", "下滚".
enum class Button { Left, Right, Middle };
enum class ButtonAction { Click, DoubleClick, Press, Release, WheelUp, WheelDown };
// A mouse action posted to a bound window, as "鼠标动作" rows and find
// actions name it: the button "左键", "右键", "中键" (the wheel turns only
// from the row's own "上滚" and "下滚"), the kind "单击", "双击", "按下",
// "放开". A text the tables do not hold is Unnamed, which acts as the left
// button and a click.
enum class PostedButton : int32_t { Unnamed = 0, Left = 1, Right = 2, Middle = 3, WheelUp = 4, WheelDown = 5 };
enum class PostedKind : int32_t { Unnamed = 0, Click = 1, DoubleClick = 2, Press = 3, Release = 4 };
PostedButton ParsePostedButton(std::string_view text);
PostedKind ParsePostedKind(std::string_view text);

// A key action: "单击" clicks, "按下" presses, any other text releases.
enum class KeyActionKind { Click, Press, Release };

// The modifier of a key action when none is held around the key; any other
// modifier is the virtual-key code of the key held.
inline constexpr int32_t kNoModifier = -1;

// The row texts read once; nothing for a button or an action text the
// tables do not hold (such an action does nothing in every form).
std::optional<Button> ParseButton(std::string_view text);
std::optional<ButtonAction> ParseButtonAction(std::string_view text);
KeyActionKind ParseKeyAction(std::string_view text);

// An input component (our DD device, TianShi or Dm object) that takes over
// the foreground input operations once a script switches to it.
//
// Threads: the script's worker thread calls a component while a run goes
// on, and the user-interface thread calls it for the editor's test buttons,
// possibly at the same time; a component keeps what those calls share safe
// by itself.
class InputComponent {
 public:
  virtual ~InputComponent() = default;

  // Whether the component is ready; once it is, it stays so.
  virtual bool enabled() const = 0;
  // Makes the component ready; false when it cannot be.
  virtual bool enable() = 0;

  virtual void moveTo(int32_t x, int32_t y) = 0;
  virtual void moveBy(int32_t dx, int32_t dy) = 0;
  virtual void mouseAction(Button button, ButtonAction action) = 0;
  // `key` and `modifier` are virtual-key codes; with a modifier the action
  // is not used.
  virtual void keyAction(int32_t key, KeyActionKind action, int32_t modifier) = 0;
  // The component's own typing of a text ("DD字符输入", "天使字符输入",
  // "大漠字符输入").
  virtual void typeText(std::string_view text) = 0;
};

// A component that is not available: it cannot be enabled, and calls into
// it do nothing.
class MissingComponent : public InputComponent {
 public:
  bool enabled() const override { return false; }
  bool enable() override { return false; }
  void moveTo(int32_t, int32_t) override {}
  void moveBy(int32_t, int32_t) override {}
  void mouseAction(Button, ButtonAction) override {}
  void keyAction(int32_t, KeyActionKind, int32_t) override {}
  void typeText(std::string_view) override {}
};

}  // namespace quillon::input
