#pragma once

// The floor the picture-search benchmarks measure against: one memcpy of a
// 32-bit 1920 x 1080 frame, timed round by round together with the
// operation, so both see the same state of a machine whose speed wanders;
// and the screens they search.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench_support.h"
#include "vision/bmp.h"

namespace quillon::bench {

inline constexpr int kFrameWidth = 1920, kFrameHeight = 1080;

// Each round takes the better of two runs of the operation and of three of
// the floor, so both run with warm caches; ratios are taken round by round.
struct Timing {
  double ms;          // median time
  double ratio;       // median of the rounds' time / warm floor time
  double cold_ratio;  // the same against the floor with cold caches
};

class FrameFloor {
 public:
  FrameFloor() : frame_(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4, 7), copy_(frame_.size()), evict_(64 << 20, 1) {}

  void copy() {
    std::memcpy(copy_.data(), frame_.data(), frame_.size());
    asm volatile("" : : "r"(copy_.data()) : "memory");
  }

  double warmMs() {
    return std::min({Ms([this] { copy(); }), Ms([this] { copy(); }), Ms([this] { copy(); })});
  }

  // The floor with caches emptied first by 64 MB of other traffic.
  double coldMs() {
    volatile char sink = 0;
    for (size_t i = 0; i < evict_.size(); i += 64) sink = static_cast<char>(sink + evict_[i]);
    return Ms([this] { copy(); });
  }

  Timing measure(int repeats, const std::function<void()>& work) {
    work();  // warm up
    std::vector<double> times, ratios, cold_ratios;
    for (int i = 0; i < repeats; ++i) {
      double floor = warmMs();
      double cold = coldMs();
      double ms = std::min(Ms(work), Ms(work));
      times.push_back(ms);
      ratios.push_back(ms / floor);
      cold_ratios.push_back(ms / cold);
    }
    return {Median(times), Median(ratios), Median(cold_ratios)};
  }

 private:
  std::vector<char> frame_, copy_, evict_;
};

inline vision::RgbImage Noise(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  vision::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (uint8_t& b : image.pixels) b = static_cast<uint8_t>(random());
  return image;
}

// A frame of which 90 % of the pixels have the given colour, the rest noise.
inline vision::RgbImage MostlyOneColour(const uint8_t* colour, uint32_t seed) {
  vision::RgbImage image = Noise(kFrameWidth, kFrameHeight, seed);
  std::mt19937 random(seed + 1);
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    if (random() % 10 != 0) std::memcpy(&image.pixels[i], colour, 3);
  }
  return image;
}

}  // namespace quillon::bench
