#pragma once

#include <cstdint>
#include <string_view>

namespace quillon::input {

// An outside input component (the DD driver, the TianShi or the Dm plugin)
// that can take over the foreground input operations once a script switches
// to it.
class InputPlugin {
 public:
  virtual ~InputPlugin() = default;

  // Whether the component is ready; once it is, it stays so.
  virtual bool enabled() const = 0;
  // Makes the component ready; false when it cannot be.
  virtual bool enable() = 0;

  virtual void moveTo(int32_t x, int32_t y) = 0;
  virtual void moveBy(int32_t dx, int32_t dy) = 0;
  virtual void mouseAction(std::string_view button, std::string_view action) = 0;
  virtual void keyAction(int32_t key, std::string_view action, int32_t modifier) = 0;
  // The component's own typing of a text ("DD字符输入", "天使字符输入",
  // "大漠字符输入").
  virtual void typeText(std::string_view text) = 0;
};

// A component that is not available: it cannot be enabled, and calls into
// it do nothing.
class MissingPlugin : public InputPlugin {
 public:
  bool enabled() const override { return false; }
  bool enable() override { return false; }
  void moveTo(int32_t, int32_t) override {}
  void moveBy(int32_t, int32_t) override {}
  void mouseAction(std::string_view, std::string_view) override {}
  void keyAction(int32_t, std::string_view, int32_t) override {}
  void typeText(std::string_view) override {}
};

}  // namespace quillon::input
