#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quillon::plugins {

// One input event as the kernel's input layer counts it: EV_KEY, EV_REL or
// EV_ABS with a code and a value.
struct InputEvent {
  uint16_t type;
  uint16_t code;
  int32_t value;
};

// What a virtual device can send.
struct UinputCapabilities {
  struct Axis {
    uint16_t code;
    int32_t min;
    int32_t max;
  };
  std::string name;
  std::vector<uint16_t> keys;      // EV_KEY codes, buttons included
  std::vector<uint16_t> relative;  // EV_REL codes
  std::vector<Axis> absolute;      // EV_ABS codes with their ranges
};

// One virtual input device of the kernel, made through uinput. Its events
// come from the kernel, so every program on the machine reads them as it
// reads a real keyboard or mouse, whatever the display system. The device
// goes when the object goes.
//
// Not thread-safe: the owner serialises calls.
class UinputNode {
 public:
  // Opens `path` (normally /dev/uinput) and creates the device; nothing
  // when the path cannot be opened or the kernel refuses the device. A path
  // that is no character device (a file or a pipe a test reads) is not set
  // up: it receives the event records only.
  static std::unique_ptr<UinputNode> Create(const std::string& path, const UinputCapabilities& device);
  ~UinputNode();
  UinputNode(const UinputNode&) = delete;
  UinputNode& operator=(const UinputNode&) = delete;

  // Sends the events followed by a SYN_REPORT, so readers take them as one
  // report. False when they could not all be written.
  bool emit(std::initializer_list<InputEvent> events);

  // Whether this is a device of the kernel (rather than a test's file).
  bool kernel() const { return kernel_; }

 private:
  UinputNode(int fd, bool kernel) : fd_(fd), kernel_(kernel) {}

  int fd_;
  bool kernel_;
};

}  // namespace quillon::plugins
