// One whole-screen capture of the session's desktop (X11 or Wayland) as a
// ratio to one memcpy of a 32-bit 1920 x 1080 frame, timed round by round
// beside it. Run it on a 1920 x 1080 screen for a fair ratio;
// bench/wayland_bench.py starts an Xvfb and a headless sway of that size
// and runs it on both.
//
//   bench_capture [--desktop x11|wayland] [rounds] [--save FILE.bmp]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_floor.h"
#include "platform/session_desktop.h"

int main(int argc, char** argv) {
  std::string kind, save;
  int rounds = 30;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--desktop" && i + 1 < argc) {
      kind = argv[++i];
    } else if (arg == "--save" && i + 1 < argc) {
      save = argv[++i];
    } else {
      rounds = std::max(1, std::atoi(argv[i]));
    }
  }
  quillon::platform::SessionDesktop opened = quillon::platform::OpenSessionDesktop(kind);
  if (!opened.desktop) {
    std::fprintf(stderr, "bench_capture: %s\n", opened.message.c_str());
    return 1;
  }
  quillon::platform::Desktop& desktop = *opened.desktop;
  quillon::platform::Size size = desktop.screenSize();
  std::string image = desktop.captureScreen();
  if (image.empty()) {
    std::fprintf(stderr, "bench_capture: the %s desktop captured nothing\n", opened.kind.c_str());
    return 1;
  }
  if (!save.empty()) {
    if (FILE* out = std::fopen(save.c_str(), "wb")) {
      std::fwrite(image.data(), 1, image.size(), out);
      std::fclose(out);
    }
  }
  quillon::bench::FrameFloor floor;
  quillon::bench::Timing timing = floor.measure(rounds, [&] { image = desktop.captureScreen(); });
  std::printf("capture %-8s %dx%d: %.2f ms, %.1fx memcpy of a 1920x1080 frame (%.1fx against a cold one)\n",
              opened.kind.c_str(), size.width, size.height, timing.ms, timing.ratio, timing.cold_ratio);
  return 0;
}
