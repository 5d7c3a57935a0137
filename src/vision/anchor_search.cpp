#include "vision/anchor_search.h"

#include <chrono>
#include <random>
#include <vector>

#include "vision/bmp.h"

namespace quillon::vision {
namespace {

std::vector<int32_t> Packed(const RgbImage& image) {
  std::vector<int32_t> colours(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint8_t* p = image.pixels.data() + i * 3;  // blue, green, red
    colours[i] = p[2] + 256 * p[1] + 65536 * p[0];
  }
  return colours;
}

// Calls the pump at most every 10 ms, looking at the clock only every few
// thousand steps.
class Pacer {
 public:
  explicit Pacer(const std::function<void()>& pump) : pump_(pump) {}
  void step() {
    if (!pump_ || ++steps_ % 4096 != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(10)) return;
    pump_();
    last_ = now;
  }

 private:
  const std::function<void()>& pump_;
  uint64_t steps_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

SearchResult RandomAnchorSearch(std::string_view image_bytes, std::string_view picture_bytes,
                                int32_t colour_similarity, bool use_colour_similarity, int32_t count_similarity,
                                bool use_count_similarity, const std::function<void()>& pump) {
  RgbImage image = DecodeImage(image_bytes);
  RgbImage picture = DecodeImage(picture_bytes);
  if (image.empty() || picture.empty()) return {};
  const int64_t s_colour = use_colour_similarity ? colour_similarity : 100;
  const int64_t s_count = use_count_similarity ? count_similarity : 100;
  const int32_t W = image.width, H = image.height, w = picture.width, h = picture.height;
  const std::vector<int32_t> img = Packed(image), pic = Packed(picture);

  const int64_t n = int64_t{w} * h;
  const int64_t needed = n * s_count / 100;
  const int64_t allowed_misses = needed == n ? 1 : n - needed + 1;
  int64_t tolerance = s_colour * 16777215 / 100000;
  if (tolerance < 0) tolerance = -tolerance;

  std::mt19937 random(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  const int32_t ax = std::uniform_int_distribution<int32_t>(0, w - 1)(random);
  const int32_t ay = std::uniform_int_distribution<int32_t>(0, h - 1)(random);
  const int64_t anchor = pic[static_cast<size_t>(ay) * static_cast<size_t>(w) + static_cast<size_t>(ax)];
  auto image_at = [&](int32_t x, int32_t y) { return img[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)]; };
  auto picture_at = [&](int32_t x, int32_t y) { return pic[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };

  Pacer pacer(pump);
  for (int32_t x = 0; x < W; ++x) {
    for (int32_t y = 0; y < H; ++y) {
      pacer.step();
      if (std::abs(image_at(x, y) - anchor) > tolerance) continue;
      int64_t hits = 0, misses = 0;
      for (int32_t k = 0; k < w && misses < allowed_misses; ++k) {
        for (int32_t r = 0; r < h; ++r) {
          int32_t px = x + k - ax, py = y + r - ay;
          if (px < 0 || px >= W || py < 0 || py >= H) break;  // the rest of this column hangs over
          pacer.step();
          if (std::abs(int64_t{image_at(px, py)} - picture_at(k, r)) > tolerance) {
            if (++misses >= allowed_misses) break;
          } else if (++hits >= needed) {
            return {x - ax, y - ay};
          }
        }
      }
    }
  }
  return {};
}

}  // namespace quillon::vision
