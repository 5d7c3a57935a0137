// The Dm component's searches on a 1920 x 1080 capture, each against the
// floor of one memcpy of a 32-bit frame measured in the same run, for
// targets that are not on the screen (the whole capture is searched):
//   colour (FindColorE)                      <= 1.5 x memcpy
//   first colour and 5 offset points         <= 4 x, also on a screen 90 %
//     (FindMultiColorE)                           the first colour
//   40 x 40 picture (FindPic)                <= 3 x, like mode B; <= 30 x
//                                                 where a tenth may differ
//   4 characters with a 1,000-glyph library  <= 50 x
//     (FindStr, the two-colour image made too)
//
// Then how soon each search ends after a stop (goal: 50 ms at most), each
// set up to take seconds: the stop is raised from another thread at a
// random moment once the search has asked for it twice; the time from
// the stop to the search's return, the median and the most over the rounds.
//
//   bench_dm_find [repeats] [widest scan step] [stop rounds]
//
// The widest scan step (64, 32 or 16 pixels) shows the speeds of
// processors without the wider vector instructions.

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame_floor.h"
#include "plugins/dm/colour_description.h"
#include "plugins/dm/colour_search.h"
#include "plugins/dm/font_library.h"
#include "plugins/dm/ink_image.h"
#include "plugins/dm/picture_search.h"
#include "plugins/dm/slow_searches.h"
#include "plugins/dm/text_search.h"
#include "vision/bmp.h"
#include "vision/colour_scan.h"

using namespace quillon;
using namespace quillon::plugins;

namespace {

constexpr int kWidth = bench::kFrameWidth, kHeight = bench::kFrameHeight;

using bench::MostlyOneColour;
using bench::Noise;

// Darkens every pixel of the ranges a little until none is left, so what
// the benchmark looks for is surely absent.
void Remove(vision::RgbImage& image, const ColourRanges& ranges) {
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    while (vision::InRanges(&image.pixels[i], ranges)) image.pixels[i] = static_cast<uint8_t>(image.pixels[i] + 97);
  }
}

ColourRanges Colours(const char* text) { return ParseColourDescription(text).value(); }

struct Line {
  std::string name;
  bench::Timing timing;
  double target;
};

// A search that may be stopped; whether it found anything.
using StoppableSearch = std::function<bool(const StopCheck&)>;

struct StopLine {
  std::string name;
  double whole_ms;   // the search without a stop
  double median_ms;  // from the stop to its return
  double most_ms;
};

StopLine MeasureStop(std::string name, const StoppableSearch& search, int rounds, std::mt19937& random) {
  StopLine line{std::move(name), bench::Ms([&] { search({}); }), 0, 0};
  std::vector<double> latencies;
  for (int round = 0; round < rounds; ++round) {
    std::atomic<int> asked{0};
    std::atomic<bool> stop{false};
    StopCheck check = [&] {
      asked.fetch_add(1, std::memory_order_relaxed);
      return stop.load(std::memory_order_relaxed);
    };
    std::chrono::steady_clock::time_point returned;
    std::thread worker([&] {
      search(check);
      returned = std::chrono::steady_clock::now();
    });
    while (asked.load() < 2) std::this_thread::yield();
    // Somewhere in the first half of the search, so the stop falls at any
    // point of the work between two looks at it.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<uint32_t>(line.whole_ms * 500 + 1)));
    auto raised = std::chrono::steady_clock::now();
    stop.store(true, std::memory_order_relaxed);
    worker.join();
    latencies.push_back(std::chrono::duration<double, std::milli>(returned - raised).count());
  }
  line.median_ms = bench::Median(latencies);
  line.most_ms = *std::max_element(latencies.begin(), latencies.end());
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  if (argc > 2) vision::LimitScanStep(std::atoi(argv[2]));
  int stop_rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  bench::FrameFloor floor;
  std::vector<Line> lines;
  // Each search is run once first: what it looks for must not be there.
  auto measure = [&](std::string name, double target, const std::function<vision::SearchResult()>& search,
                     int times) {
    if (search().found()) std::printf("warning: \"%s\" found what should be absent\n", name.c_str());
    lines.push_back({std::move(name), floor.measure(times, [&] { search(); }), target});
  };
  const platform::Rect whole{0, 0, kWidth, kHeight};
  const uint8_t grey[3] = {0x80, 0x80, 0x80};

  // Colours; every colour looked for taken off the noisy screen at once.
  const ColourRanges colour = Colours("123456-040404|fedcba");
  const char* points_text = "1|0|ff0000,2|0|00ff00-020202,0|1|0000ff,1|1|ffff00,2|1|00ffff";
  std::vector<OffsetPoint> points = ParseOffsetPoints(points_text).value();
  const ColourRanges first = Colours("808080");
  ColourRanges all = colour;
  all.insert(all.end(), first.begin(), first.end());
  for (const OffsetPoint& p : points) all.insert(all.end(), p.colours.begin(), p.colours.end());
  vision::RgbImage noisy = Noise(kWidth, kHeight, 1);
  Remove(noisy, all);
  vision::PixelRows noisy_rows = vision::RowsOf(noisy);
  measure("FindColorE, absent, noisy screen", 1.5, [&] { return FindColour(noisy_rows, whole, colour, 0); }, repeats);

  // Patterns: a grey first colour and five points of colours absent.
  vision::RgbImage mostly_grey = MostlyOneColour(grey, 2);
  ColourRanges point_colours(all.begin() + static_cast<ptrdiff_t>(colour.size() + first.size()), all.end());
  Remove(mostly_grey, point_colours);
  vision::PixelRows grey_rows = vision::RowsOf(mostly_grey);
  measure("FindMultiColorE, 5 points, absent, noisy screen", 4,
          [&] { return FindMultiColour(noisy_rows, whole, first, points, 0); }, repeats);
  measure("FindMultiColorE, 5 points, absent, 90% first colour", 4,
          [&] { return FindMultiColour(grey_rows, whole, first, points, 0); }, repeats);

  // Pictures: 40 x 40 noise; on the grey screen its top-left pixel is grey.
  vision::RgbImage picture = Noise(40, 40, 99);
  std::copy(grey, grey + 3, picture.pixels.begin());
  const std::array<uint8_t, 3> tolerance{0x11, 0x11, 0x11};
  for (double similarity : {1.0, 0.9}) {
    std::string share = similarity == 1.0 ? "similarity 1.0" : "similarity 0.9";
    double target = similarity == 1.0 ? 3 : 30;
    measure("FindPic 40x40, " + share + ", absent, noisy screen", target,
            [&] { return FindPicture(noisy_rows, whole, picture, tolerance, similarity, 0); }, repeats);
    measure("FindPic 40x40, " + share + ", absent, 90% its first colour", target,
            [&] { return FindPicture(grey_rows, whole, picture, tolerance, similarity, 0); }, repeats);
  }

  // The same picture with its green all grey: one channel tells little
  // on the grey screen, and the pixels compared in full decide.
  vision::RgbImage grey_green = picture;
  for (size_t i = 1; i < grey_green.pixels.size(); i += 3) grey_green.pixels[i] = grey[1];
  measure("FindPic 40x40, similarity 0.9, its green grey, absent, 90% grey", 30,
          [&] { return FindPicture(grey_rows, whole, grey_green, tolerance, 0.9, 0); }, repeats);

  // Texts: 1,000 glyphs of 14 x 16 random pixels for the characters from
  // U+4E00 on, and a text of four of them.
  FontLibrary library;
  std::mt19937 random(7);
  std::string text;
  for (int n = 0; n < 1000; ++n) {
    std::u32string one(1, static_cast<char32_t>(0x4E00 + n));
    char utf8[4] = {static_cast<char>(0xE0 | (one[0] >> 12)), static_cast<char>(0x80 | ((one[0] >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (one[0] & 0x3F)), 0};
    Glyph glyph(utf8, 14, 16);
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 14; ++x) {
        if (random() % 3 == 0) glyph.setInk(x, y);
      }
    }
    if (n % 250 == 0) text += utf8;
    library.add(std::move(glyph));
  }
  const ColourRanges ink = Colours("000000-404040");
  vision::RgbImage dark_text = MostlyOneColour(grey, 3);  // noise of which ~1 % dark
  for (auto [name, rows] : {std::pair{"noisy screen", noisy_rows}, std::pair{"90% grey", vision::RowsOf(dark_text)}}) {
    measure(std::string("FindStr, 4 characters, 1,000 glyphs, absent, ") + name, 50,
            [&] { return FindText(Binarise(rows, whole, ink), library, text, 1.0); }, repeats);
  }
  measure("FindStr, the same at similarity 0.9, noisy screen", 50,
          [&] { return FindText(Binarise(noisy_rows, whole, ink), library, text, 0.9); }, 3);

  // Stops: searches of seconds. Absent colours on a screen whose red is
  // 0x80 or more; a 100 x 100 picture of noise of which half may differ;
  // the slow text on a screen an eighth ink.
  std::mt19937 stop_random(11);
  const ColourRanges absent = Colours(testing::AbsentColours(1001, stop_random).c_str());
  vision::RgbImage red_screen = Noise(kWidth, kHeight, 5);
  for (size_t i = 2; i < red_screen.pixels.size(); i += 3) red_screen.pixels[i] |= 0x80;
  vision::PixelRows red_rows = vision::RowsOf(red_screen);
  const std::vector<OffsetPoint> absent_point = {{1, 0, absent}};
  vision::RgbImage big_picture = Noise(100, 100, 6);
  const FontLibrary big_glyphs = testing::SlowTextLibrary(stop_random);
  InkImage inky = Binarise(noisy_rows, whole, Colours("000000-7f7f7f"));
  std::vector<StopLine> stops;
  stops.push_back(MeasureStop("FindColorE, 1,001 colours, absent", [&](const StopCheck& stop) {
    return FindColour(red_rows, whole, absent, 0, stop).found();
  }, stop_rounds, stop_random));
  stops.push_back(MeasureStop("FindMultiColorE, a point of 1,001 colours, absent", [&](const StopCheck& stop) {
    return FindMultiColour(red_rows, whole, Colours("808080-808080"), absent_point, 0, stop).found();
  }, stop_rounds, stop_random));
  stops.push_back(MeasureStop("FindPic 100x100, similarity 0.5, absent", [&](const StopCheck& stop) {
    return FindPicture(noisy_rows, whole, big_picture, tolerance, 0.5, 0, stop).found();
  }, stop_rounds, stop_random));
  stops.push_back(MeasureStop("FindStr, 4 alternatives of 64x64 glyphs, similarity 0.8", [&](const StopCheck& stop) {
    return FindText(inky, big_glyphs, testing::kSlowText, testing::kSlowTextSimilarity, stop).found();
  }, stop_rounds, stop_random));

  std::printf("%-62s %10s %9s %9s %7s\n", "", "median ms", "x memcpy", "x cold", "target");
  bench::Timing copy = floor.measure(repeats, [&] { floor.copy(); });
  std::printf("%-62s %10.3f %9s\n", "memcpy of the 32-bit frame, warm caches (floor)", copy.ms, "1");
  for (const Line& line : lines) {
    std::printf("%-62s %10.3f %9.2f %9.2f %6.1fx\n", line.name.c_str(), line.timing.ms, line.timing.ratio,
                line.timing.cold_ratio, line.target);
  }
  std::printf("(x memcpy, x cold: the median over rounds of the time against the fastest of three\n"
              " memcpy in the same round, or against one memcpy after 64 MB of other traffic)\n\n");
  std::string heading = "ending after a stop (" + std::to_string(stop_rounds) + " stops each)";
  std::printf("%-62s %10s %10s %10s %7s\n", heading.c_str(), "whole ms", "median ms", "most ms", "goal");
  for (const StopLine& line : stops) {
    std::printf("%-62s %10.0f %10.3f %10.3f %4s ms\n", line.name.c_str(), line.whole_ms, line.median_ms, line.most_ms,
                "50");
  }
  std::printf("(whole: the search once without a stop; median, most: from the stop to its return)\n");
  return 0;
}
