// Typing speed of "字符输入" (SendKeys), idle and on a busy machine, against
// xdotool: texts of 2,000 characters, 41 % of them Chinese (characters the
// keyboard layout lacks), typed into a probe window that prints every key
// it receives. One text draws on 25 distinct Chinese characters, which the
// spare keys hold at once; the other on 50, which they do not, so keys are
// bound again while it is typed. Reports characters per second from the
// first key sent to the last one received, and whether the text arrived
// complete and right. "busy": two processes spinning beside it, so the
// cores are taken as on a loaded machine.
//
//   bench_typing [rounds]
//
// Starts an Xvfb of its own. xdotool is measured (idle) when it is
// installed.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "input/input_ops.h"
#include "platform/x11/x11_desktop.h"
#include "support/busy_loops.h"
#include "support/subprocess.h"
#include "support/typing_texts.h"
#include "support/xvfb.h"

using namespace quillon;
using Clock = std::chrono::steady_clock;

namespace {

struct Result {
  double seconds = 0;
  size_t arrived = 0;
  bool exact = false;
};

// Reads the probe's key presses until `expected` characters came or none
// came for `quiet`; the time runs from `start` to the last one.
Result Collect(testing::Subprocess& probe, const std::u32string& expected, Clock::time_point start,
               std::chrono::milliseconds quiet) {
  std::u32string got;
  Clock::time_point last = start;
  while (got.size() < expected.size()) {
    std::optional<std::string> line = probe.readLine(quiet);
    if (!line) break;
    size_t at = line->find("key press char=U+");
    if (at == std::string::npos) continue;
    char32_t c = static_cast<char32_t>(std::stoul(line->substr(at + 17, line->find(' ', at + 17) - at - 17), nullptr, 16));
    if (c == 0) continue;  // Shift and other keys that type nothing
    got += c;
    last = Clock::now();
  }
  return {std::chrono::duration<double>(last - start).count(), got.size(), got == expected};
}

void Print(const std::string& name, const Result& r) {
  std::printf("%-44s %10.0f %9.3f %10zu %8s\n", name.c_str(), static_cast<double>(r.arrived) / r.seconds, r.seconds,
              r.arrived, r.exact ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  testing::XvfbProcess xvfb;
  xvfb.start();
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "bench_typing: Xvfb did not start\n");
    return 1;
  }
  testing::Subprocess probe({QUILLON_PROBE});
  if (!probe.readLine(std::chrono::seconds(10))) {
    std::fprintf(stderr, "bench_typing: the probe did not start\n");
    return 1;
  }
  std::unique_ptr<platform::Desktop> desktop = platform::x11::OpenDesktop();
  desktop->setCursorPos(150, 150);
  input::MissingComponent none;
  input::InputOps ops(*desktop, {&none, &none, &none});

  // Typing runs beside the reading, so the probe's output never holds it up.
  auto quillon = [&](const std::u32string& text) {
    Clock::time_point start = Clock::now();
    std::thread typing([&] { ops.SendKeysText(testing::Utf8(text)); });
    Result result = Collect(probe, text, start, std::chrono::seconds(10));
    typing.join();
    return result;
  };
  struct Text {
    const char* name;
    std::u32string_view chinese;
  };
  const Text texts[] = {{"25 Chinese", testing::kChinese25}, {"50 Chinese", testing::kChinese50}};

  std::printf("%-44s %10s %9s %10s %8s\n", "", "chars/s", "seconds", "arrived", "exact");
  for (const char* state : {"idle", "busy"}) {
    std::optional<testing::BusyLoops> busy;
    if (state[0] == 'b') busy.emplace(2);
    for (const Text& kind : texts) {
      for (int round = 0; round < rounds; ++round) {
        std::u32string text = testing::MixedText(static_cast<uint32_t>(round + 1), kind.chinese);
        Print(std::string("Quillon 字符输入, ") + kind.name + ", " + state, quillon(text));
      }
    }
  }

  if (access("/usr/bin/xdotool", X_OK) == 0) {
    std::u32string text = testing::MixedText(1, testing::kChinese25);
    for (const char* delay : {"0", "12"}) {
      Clock::time_point start = Clock::now();
      testing::Subprocess xdotool({"/usr/bin/xdotool", "type", "--delay", delay, testing::Utf8(text)});
      Result other = Collect(probe, text, start, std::chrono::seconds(3));
      Print(std::string("xdotool type --delay ") + delay + (delay[0] == '1' ? " (default), 25 Chinese" : ", 25 Chinese") +
                ", idle",
            other);
      probe.drain(std::chrono::milliseconds(500));
    }
  }
  std::printf("(chars/s: characters received over the time from the start to the last one received;\n"
              " arrived: characters received of 2,000; exact: the received text is the text sent)\n");
  return 0;
}
