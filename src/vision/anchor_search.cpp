#include "vision/anchor_search.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "vision/bmp.h"

namespace quillon::vision {
namespace {

// Packed colours, column after column: the scan goes down the columns.
std::vector<int32_t> PackedColumns(const RgbImage& image) {
  std::vector<int32_t> colours(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);  // blue, green, red
      colours[static_cast<size_t>(x) * static_cast<size_t>(image.height) + static_cast<size_t>(y)] =
          p[2] + 256 * p[1] + 65536 * p[0];
    }
  }
  return colours;
}

// Calls the pump at most every 10 ms and asks the stop check, looking at the
// clock and the check only every few thousand steps (a step is about a
// nanosecond of work).
class Pacer {
 public:
  Pacer(const std::function<void()>& pump, const StopCheck& stop) : pump_(pump), stop_(stop) {}
  // True once the search must give up.
  bool step() {
    if (++steps_ % 4096 != 0) return false;
    if (pump_) {
      auto now = std::chrono::steady_clock::now();
      if (now - last_ >= std::chrono::milliseconds(10)) {
        pump_();
        last_ = now;
      }
    }
    stopped_ = stopped_ || StopAsked(stop_);
    return stopped_;
  }

 private:
  const std::function<void()>& pump_;
  const StopCheck& stop_;
  uint64_t steps_ = 0;
  bool stopped_ = false;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

SearchResult Search(const RgbImage& image, const RgbImage& picture, int32_t ax, int32_t ay, int64_t s_colour,
                    int64_t s_count, const std::function<void()>& pump, const StopCheck& stop) {
  if (image.empty() || picture.empty()) return {};
  const int32_t W = image.width, H = image.height, w = picture.width, h = picture.height;
  if (ax < 0 || ay < 0 || ax >= w || ay >= h) return {};

  // A position wins when at least `enough` of the pixels compared there
  // agree: the count similarity's share of the picture, at least one. A
  // share above the whole picture is never reached.
  const int64_t n = int64_t{w} * h;
  const int64_t needed = n * s_count / 100;
  if (needed > n) return {};
  const int64_t enough = std::max<int64_t>(needed, 1);
  int64_t tolerance = s_colour * 16777215 / 100000;
  if (tolerance < 0) tolerance = -tolerance;

  const std::vector<int32_t> columns = PackedColumns(image);
  const std::vector<int32_t> colours = PackedColumns(picture);
  const int64_t anchor = colours[static_cast<size_t>(ax) * static_cast<size_t>(h) + static_cast<size_t>(ay)];

  // The picture's pixels, those least like the anchor's colour first: where
  // the screen looks like the anchor all around (a flat background), they
  // are the ones that tell a false position at once.
  struct Pixel {
    int32_t k, r;  // column and row in the picture
    int64_t colour;
  };
  std::vector<Pixel> order;
  order.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < w; ++k) {
    for (int32_t r = 0; r < h; ++r) {
      order.push_back({k, r, colours[static_cast<size_t>(k) * static_cast<size_t>(h) + static_cast<size_t>(r)]});
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](const Pixel& a, const Pixel& b) {
    return std::abs(a.colour - anchor) > std::abs(b.colour - anchor);
  });

  Pacer pacer(pump, stop);
  for (int32_t x = 0; x < W; ++x) {
    const int32_t* column = columns.data() + static_cast<size_t>(x) * static_cast<size_t>(H);
    // The picture's columns that lie inside the image at this x.
    const int64_t first_k = std::max<int64_t>(0, int64_t{ax} - x);
    const int64_t end_k = std::min<int64_t>(w, int64_t{W} - x + ax);
    for (int32_t y = 0; y < H; ++y) {
      if (pacer.step()) return {};
      if (std::abs(column[y] - anchor) > tolerance) continue;
      // With the picture's top above the image nothing is compared; below,
      // its rows down to the image's bottom edge.
      if (y < ay) continue;
      const int64_t end_r = std::min<int64_t>(h, int64_t{H} - (y - ay));
      const int64_t compared = (end_k - first_k) * end_r;
      if (compared < enough) continue;
      const int64_t allowed_misses = compared - enough;
      const bool whole = first_k == 0 && end_k == w && end_r == h;
      int64_t hits = 0, misses = 0;
      for (const Pixel& p : order) {
        if (!whole && (p.k < first_k || p.k >= end_k || p.r >= end_r)) continue;
        if (pacer.step()) return {};
        size_t at = static_cast<size_t>(x + p.k - ax) * static_cast<size_t>(H) + static_cast<size_t>(y + p.r - ay);
        if (std::abs(columns[at] - p.colour) > tolerance) {
          if (++misses > allowed_misses) break;
        } else if (++hits >= enough) {
          return {x - ax, y - ay};
        }
      }
    }
  }
  return {};
}

}  // namespace

SearchResult AnchorSearch(std::string_view image, std::string_view picture, int32_t anchor_x, int32_t anchor_y,
                          int32_t colour_similarity, int32_t count_similarity, const std::function<void()>& pump,
                          const StopCheck& stop) {
  return Search(DecodeImage(image), DecodeImage(picture), anchor_x, anchor_y, colour_similarity, count_similarity,
                pump, stop);
}

SearchResult RandomAnchorSearch(std::string_view image_bytes, std::string_view picture_bytes,
                                int32_t colour_similarity, bool use_colour_similarity, int32_t count_similarity,
                                bool use_count_similarity, const std::function<void()>& pump, const StopCheck& stop) {
  RgbImage image = DecodeImage(image_bytes);
  RgbImage picture = DecodeImage(picture_bytes);
  if (image.empty() || picture.empty()) return {};
  std::mt19937 random(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  const int32_t ax = std::uniform_int_distribution<int32_t>(0, picture.width - 1)(random);
  const int32_t ay = std::uniform_int_distribution<int32_t>(0, picture.height - 1)(random);
  return Search(image, picture, ax, ay, use_colour_similarity ? colour_similarity : 100,
                use_count_similarity ? count_similarity : 100, pump, stop);
}

}  // namespace quillon::vision
