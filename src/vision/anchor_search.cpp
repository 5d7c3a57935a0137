#include "vision/anchor_search.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "vision/bmp.h"
#include "vision/scratch.h"

namespace quillon::vision {
namespace {

// An image's packed colours, column after column (the scan goes down the
// columns), in a buffer that the next search uses again.
class PackedColumns {
 public:
  explicit PackedColumns(std::string_view bytes) {
    std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
    // 24 bits, and 32 bits of blue, green, red and a pad byte, are packed
    // straight from the file's rows; every other depth after decoding.
    if (layout && (layout->bits == 24 || (layout->bits == 32 && layout->masks[0] == 0xFF0000 &&
                                          layout->masks[1] == 0x00FF00 && layout->masks[2] == 0x0000FF))) {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + layout->data_offset;
      pack(layout->width, layout->height, layout->bits / 8, [&](int32_t y) {
        int32_t stored = layout->bottom_up ? layout->height - 1 - y : y;
        return data + static_cast<size_t>(stored) * layout->stride;
      });
      return;
    }
    RgbImage image = DecodeImage(bytes);
    if (image.empty()) return;
    pack(image.width, image.height, 3, [&](int32_t y) { return image.at(0, y); });
  }

  bool empty() const { return !scratch_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const int32_t* data() const { return data_; }
  const int32_t* column(int32_t x) const { return data_ + static_cast<size_t>(x) * static_cast<size_t>(height_); }

 private:
  // `row(y)` gives the first pixel of row y, counted from the top.
  template <typename Row>
  void pack(int32_t width, int32_t height, int unit, Row&& row) {
    width_ = width, height_ = height;
    const size_t H = static_cast<size_t>(height);
    scratch_.emplace(static_cast<size_t>(width) * H * sizeof(int32_t));
    int32_t* out = scratch_->as<int32_t>();
    data_ = out;
    // A band of columns at a time, so that the rows are read in order and
    // the band's columns are each written in order.
    constexpr int32_t kBand = 64;
    for (int32_t x0 = 0; x0 < width; x0 += kBand) {
      const int32_t x1 = std::min(width, x0 + kBand);
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = row(y) + static_cast<size_t>(x0) * static_cast<size_t>(unit);
        for (int32_t x = x0; x < x1; ++x, p += unit) {  // blue, green, red
          out[static_cast<size_t>(x) * H + static_cast<size_t>(y)] = p[2] + 256 * p[1] + 65536 * p[0];
        }
      }
    }
  }

  std::optional<Scratch> scratch_;
  const int32_t* data_ = nullptr;
  int32_t width_ = 0, height_ = 0;
};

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

SearchResult Search(const PackedColumns& image, const PackedColumns& picture, int32_t ax, int32_t ay,
                    int64_t s_colour, int64_t s_count, const std::function<void()>& pump, const StopCheck& stop) {
  if (image.empty() || picture.empty()) return {};
  const int32_t W = image.width(), H = image.height(), w = picture.width(), h = picture.height();
  if (ax < 0 || ay < 0 || ax >= w || ay >= h) return {};
  // Only positions where the whole picture lies on the image count: one
  // that hangs over an edge is no match (at the left edge it would even
  // read as "not found", x being -1).
  if (w > W || h > H) return {};

  // A position wins when at least `enough` of the picture's pixels agree:
  // the count similarity's share of them, at least one. A share above the
  // whole picture is never reached.
  const int64_t n = int64_t{w} * h;
  const int64_t needed = n * s_count / 100;
  if (needed > n) return {};
  const int64_t enough = std::max<int64_t>(needed, 1);
  const int64_t allowed_misses = n - enough;
  int64_t tolerance = s_colour * 16777215 / 100000;
  if (tolerance < 0) tolerance = -tolerance;

  const int64_t anchor = picture.column(ax)[ay];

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
    for (int32_t r = 0; r < h; ++r) order.push_back({k, r, picture.column(k)[r]});
  }
  std::stable_sort(order.begin(), order.end(), [&](const Pixel& a, const Pixel& b) {
    return std::abs(a.colour - anchor) > std::abs(b.colour - anchor);
  });

  Pacer pacer(pump, stop);
  const int32_t* columns = image.data();
  // The anchor's positions on the image for which the picture lies wholly
  // on it.
  for (int32_t x = ax; x <= W - w + ax; ++x) {
    const int32_t* column = image.column(x);
    for (int32_t y = ay; y <= H - h + ay; ++y) {
      if (pacer.step()) return {};
      if (std::abs(column[y] - anchor) > tolerance) continue;
      int64_t hits = 0, misses = 0;
      for (const Pixel& p : order) {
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
  return Search(PackedColumns(image), PackedColumns(picture), anchor_x, anchor_y, colour_similarity,
                count_similarity, pump, stop);
}

SearchResult RandomAnchorSearch(std::string_view image_bytes, std::string_view picture_bytes,
                                int32_t colour_similarity, bool use_colour_similarity, int32_t count_similarity,
                                bool use_count_similarity, const std::function<void()>& pump, const StopCheck& stop) {
  PackedColumns image(image_bytes);
  PackedColumns picture(picture_bytes);
  if (image.empty() || picture.empty()) return {};
  std::mt19937 random(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  const int32_t ax = std::uniform_int_distribution<int32_t>(0, picture.width() - 1)(random);
  const int32_t ay = std::uniform_int_distribution<int32_t>(0, picture.height() - 1)(random);
  return Search(image, picture, ax, ay, use_colour_similarity ? colour_similarity : 100,
                use_count_similarity ? count_similarity : 100, pump, stop);
}

}  // namespace quillon::vision
