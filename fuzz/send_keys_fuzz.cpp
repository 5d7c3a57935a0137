// Any text as the SendKeys text of a typing row (the texts come from cells
// and from the clipboard, which any program can fill): reading it must end,
// in runs that the text's own length bounds, and playing it must stop when
// asked. A text that would type for ever, or keep typing after a stop, is a
// finding.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "input/input_ops.h"
#include "input/send_keys.h"
#include "platform/fake/fake_desktop.h"

using namespace quillon;

namespace {

// Strokes a step can take: three modifiers down and up, the key down and up,
// and Shift for a character pressed with modifiers.
constexpr size_t kEventsPerStep = 10;
constexpr size_t kStepBudget = 2000;

// Plays with a budget of steps, then checks that the stop held.
template <typename Play>
void PlayWithBudget(Play play, size_t steps_in_text) {
  platform::FakeDesktop desktop;
  desktop.real_waits = false;
  size_t asked = 0;
  StopCheck stop = [&] { return ++asked > kStepBudget; };
  play(desktop, stop);
  if (desktop.log().size() > kEventsPerStep * (kStepBudget + 1)) std::abort();  // typed on after the stop
  if (asked > steps_in_text + 1 && asked <= kStepBudget) std::abort();          // asked more than once a step
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // Every run is at least one byte of the text and at most 10000 steps.
  size_t runs = 0, steps = 0;
  input::SendKeysReader reader(text);
  while (std::optional<input::SendKeysRun> run = reader.next()) {
    if (run->count <= 0 || run->count > 10000 || ++runs > size) std::abort();
    steps += static_cast<size_t>(run->count);
  }

  PlayWithBudget([&](platform::FakeDesktop& desktop, const StopCheck& stop) { input::PlaySendKeys(text, desktop, stop); },
                 steps);
  // The typing rows: "字符输入" escapes + ^ % ~ first; "字符输入2" types by strokes.
  input::MissingComponent none;
  PlayWithBudget(
      [&](platform::FakeDesktop& desktop, const StopCheck& stop) {
        input::InputOps(desktop, {&none, &none, &none}).SendKeysText(text, stop);
      },
      4 * size * 10000);
  PlayWithBudget(
      [&](platform::FakeDesktop& desktop, const StopCheck& stop) {
        input::InputOps(desktop, {&none, &none, &none}).TypeTextByStrokes(text, stop);
      },
      4 * size);
  return 0;
}
