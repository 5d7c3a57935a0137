// Typing speed of "字符输入" (SendKeys) against xdotool, in one run: a text
// of 2,000 characters, 41 % of them Chinese (25 distinct characters the
// keyboard layout lacks), typed into a probe window that prints every key
// it receives. Reports characters per second from the first key sent to
// the last one received, and whether the text arrived complete and right.
//
//   bench_typing [rounds]
//
// Starts an Xvfb of its own. xdotool is measured when it is installed.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/text/encoding.h"
#include "input/input_ops.h"
#include "platform/x11/x11_desktop.h"
#include "support/subprocess.h"
#include "support/xvfb.h"

using namespace quillon;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLength = 2000;
constexpr int kChinese = 820;  // 41 %

// The text: Chinese characters from a set of 25 and ASCII letters, digits,
// spaces and punctuation (none that SendKeys reads as syntax), mixed.
std::u32string MakeText(uint32_t seed) {
  const std::u32string chinese = U"你好世界中文输入测试速度字符键盘脚本运行找图鼠标移动等待";
  const std::string ascii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.!?:;'-=/";
  std::mt19937 random(seed);
  std::vector<bool> is_chinese(kLength, false);
  std::fill(is_chinese.begin(), is_chinese.begin() + kChinese, true);
  std::shuffle(is_chinese.begin(), is_chinese.end(), random);
  std::u32string text;
  for (bool c : is_chinese) {
    text += c ? chinese[random() % 25] : static_cast<char32_t>(ascii[random() % ascii.size()]);
  }
  return text;
}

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

void Print(const char* name, const Result& r) {
  std::printf("%-34s %10.0f %9.3f %10zu %8s\n", name, static_cast<double>(kLength) / r.seconds, r.seconds, r.arrived,
              r.exact ? "yes" : "no");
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

  std::printf("%-34s %10s %9s %10s %8s\n", "", "chars/s", "seconds", "arrived", "exact");
  for (int round = 0; round < rounds; ++round) {
    std::u32string text = MakeText(static_cast<uint32_t>(round + 1));
    std::string utf8;
    for (char32_t c : text) AppendUtf8(utf8, c);

    // The typing runs beside the reading, so the probe's output never
    // holds it up.
    Clock::time_point start = Clock::now();
    std::thread typing([&] { ops.SendKeysText(utf8); });
    Result quillon = Collect(probe, text, start, std::chrono::seconds(10));
    typing.join();
    Print("Quillon 字符输入 (SendKeys)", quillon);

    if (access("/usr/bin/xdotool", X_OK) == 0) {
      for (const char* delay : {"0", "12"}) {
        start = Clock::now();
        testing::Subprocess xdotool({"/usr/bin/xdotool", "type", "--delay", delay, utf8});
        Result other = Collect(probe, text, start, std::chrono::seconds(3));
        Print((std::string("xdotool type --delay ") + delay + (delay[0] == '1' ? " (default)" : "")).c_str(), other);
        probe.drain(std::chrono::milliseconds(500));
      }
    }
  }
  std::printf("(chars/s: %d characters over the time from the start to the last character received;\n"
              " arrived: characters received; exact: the received text is the text sent)\n",
              kLength);
  return 0;
}
