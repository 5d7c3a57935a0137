#pragma once

#include <string>
#include <vector>

#include "input/input_plugin.h"

namespace quillon::testing {

// An input component that records what it is asked to do. It can be
// enabled unless `can_enable` is off.
class RecordingPlugin : public input::InputPlugin {
 public:
  std::vector<std::string> calls;
  bool ready = false;
  bool can_enable = true;
  int enable_calls = 0;

  bool enabled() const override { return ready; }
  bool enable() override {
    ++enable_calls;
    return ready = can_enable;
  }
  void moveTo(int32_t x, int32_t y) override { add("moveTo " + std::to_string(x) + "," + std::to_string(y)); }
  void moveBy(int32_t x, int32_t y) override { add("moveBy " + std::to_string(x) + "," + std::to_string(y)); }
  void mouseAction(std::string_view button, std::string_view action) override {
    add("mouse " + std::string(button) + std::string(action));
  }
  void keyAction(int32_t key, std::string_view action, int32_t modifier) override {
    add("key " + std::to_string(key) + std::string(action) + std::to_string(modifier));
  }
  void typeText(std::string_view text) override { add("type " + std::string(text)); }

 private:
  void add(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace quillon::testing
