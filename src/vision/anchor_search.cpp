#include "vision/anchor_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "core/cpu_features.h"
#include "vision/bmp.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillon::vision {
namespace {

// An image's pixels where they lie: 24 bits, and 32 bits of blue, green,
// red and a pad byte, are read straight from the file's rows; every other
// depth after decoding.
class ImagePixels {
 public:
  explicit ImagePixels(std::string_view bytes) {
    std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
    if (layout && (layout->bits == 24 || (layout->bits == 32 && layout->masks[0] == 0xFF0000 &&
                                          layout->masks[1] == 0x00FF00 && layout->masks[2] == 0x0000FF))) {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + layout->data_offset;
      const auto stride = static_cast<ptrdiff_t>(layout->stride);
      width_ = layout->width, height_ = layout->height, unit_ = layout->bits / 8;
      top_ = layout->bottom_up ? data + stride * (height_ - 1) : data;
      step_ = layout->bottom_up ? -stride : stride;
      return;
    }
    decoded_ = DecodeImage(bytes);
    if (decoded_.empty()) return;
    width_ = decoded_.width, height_ = decoded_.height, unit_ = 3;
    top_ = decoded_.pixels.data();
    step_ = static_cast<ptrdiff_t>(width_) * 3;
  }
  ImagePixels(const ImagePixels&) = delete;
  ImagePixels& operator=(const ImagePixels&) = delete;

  bool empty() const { return top_ == nullptr; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int unit() const { return unit_; }
  ptrdiff_t step() const { return step_; }
  const uint8_t* at(int32_t x, int32_t y) const { return top_ + step_ * y + static_cast<ptrdiff_t>(x) * unit_; }
  // The packed colour, R + 256 G + 65536 B.
  static int64_t Packed(const uint8_t* p) { return p[2] + 256 * p[1] + 65536 * p[0]; }
  int64_t packed(int32_t x, int32_t y) const { return Packed(at(x, y)); }

 private:
  RgbImage decoded_;
  const uint8_t* top_ = nullptr;
  ptrdiff_t step_ = 0;
  int32_t width_ = 0, height_ = 0;
  int unit_ = 3;
};

// Calls the pump at most every 10 ms and asks the stop check, looking at the
// clock and the check only every few thousand steps (a step is about a
// nanosecond of work).
class Pacer {
 public:
  Pacer(const std::function<void()>& pump, const StopCheck& stop) : pump_(pump), stop_(stop) {}
  // True once the search must give up.
  bool step(uint64_t steps = 1) {
    steps_ += steps;
    if (steps_ < next_) return stopped_;
    next_ = steps_ + 4096;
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
  uint64_t steps_ = 0, next_ = 4096;
  bool stopped_ = false;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Bit i for each of `count` (at most 64) pixels from `at`, `unit` (3 or 4)
// bytes apart, whose packed colour lies within `tolerance` of `colour`.
#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t WithinAvx2(const uint8_t* at, int unit, size_t count, int64_t colour,
                                                    int64_t tolerance, size_t& done) {
  // Each 128-bit half takes four pixels and spreads them to 32-bit lanes
  // of R + 256 G + 65536 B.
  const __m256i spread = unit == 3 ? _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,  //
                                                      2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                   : _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1,  //
                                                      2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
  // Within means colour - tolerance <= v <= colour + tolerance: v - colour
  // + tolerance, unsigned, at most twice the tolerance.
  const __m256i shift = _mm256_set1_epi32(static_cast<int32_t>(tolerance - colour));
  const __m256i limit = _mm256_set1_epi32(static_cast<int32_t>(2 * tolerance));
  // The last group of eight reads 4 bytes past its 24 at 24 bits a pixel.
  const size_t reach = unit == 3 ? 10 : 8;
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + reach <= count; i += 8) {
    const uint8_t* p = at + i * static_cast<size_t>(unit);
    __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 4 * unit), reinterpret_cast<const __m128i*>(p));
    __m256i d = _mm256_add_epi32(_mm256_shuffle_epi8(v, spread), shift);
    __m256i in = _mm256_cmpeq_epi32(_mm256_min_epu32(d, limit), d);
    bits |= uint64_t{static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(in)))} << i;
  }
  done = i;
  return bits;
}
#endif

uint64_t Within(const uint8_t* at, int unit, size_t count, int64_t colour, int64_t tolerance) {
  if (tolerance >= 16777215) return count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  uint64_t bits = 0;
  size_t i = 0;
#if defined(__x86_64__)
  if (Cpu().avx2) bits = WithinAvx2(at, unit, count, colour, tolerance, i);
#endif
  for (; i < count; ++i) {
    if (std::abs(ImagePixels::Packed(at + i * static_cast<size_t>(unit)) - colour) <= tolerance) bits |= uint64_t{1} << i;
  }
  return bits;
}

SearchResult Search(const ImagePixels& image, const ImagePixels& picture, int32_t ax, int32_t ay, int64_t s_colour,
                    int64_t s_count, const std::function<void()>& pump, const StopCheck& stop) {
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

  const int64_t anchor = picture.packed(ax, ay);

  // The picture's pixels, those least like the anchor's colour first: where
  // the screen looks like the anchor all around (a flat background), they
  // are the ones that tell a false position at once. Each with where it
  // lies on the image from the anchor's pixel there.
  struct Pixel {
    ptrdiff_t offset;
    int64_t colour;
  };
  std::vector<Pixel> order;
  order.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < w; ++k) {
    for (int32_t r = 0; r < h; ++r) {
      order.push_back({(r - ay) * image.step() + static_cast<ptrdiff_t>(k - ax) * image.unit(), picture.packed(k, r)});
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](const Pixel& a, const Pixel& b) {
    return std::abs(a.colour - anchor) > std::abs(b.colour - anchor);
  });
  // When no pixel may disagree, the first of them must agree as well: the
  // quick test of the anchor takes it along.
  const Pixel* probe = allowed_misses == 0 && n > 1 ? &order.front() : nullptr;

  Pacer pacer(pump, stop);
  auto agrees = [&](const uint8_t* at) {
    int64_t hits = 0, misses = 0;
    for (const Pixel& p : order) {
      if (pacer.step()) return false;
      if (std::abs(ImagePixels::Packed(at + p.offset) - p.colour) > tolerance) {
        if (++misses > allowed_misses) return false;
      } else if (++hits >= enough) {
        return true;
      }
    }
    return false;
  };

  // The anchor's positions on the image for which the picture lies wholly
  // on it, column by column: the pixels near the anchor's colour are marked
  // for a band of 64 columns at a time, row by row, and then taken column
  // by column.
  const int32_t x_last = W - w + ax, y_first = ay, y_last = H - h + ay;
  const size_t rows = static_cast<size_t>(y_last - y_first + 1);
  std::vector<uint64_t> marks(rows);
  std::vector<int32_t> marked;  // rows of the marked pixels, column by column
  for (int32_t x0 = ax; x0 <= x_last; x0 += 64) {
    const size_t count = static_cast<size_t>(std::min(64, x_last - x0 + 1));
    uint32_t in_column[65] = {};
    for (size_t i = 0; i < rows; ++i) {
      if (pacer.step(count)) return {};
      const uint8_t* at = image.at(x0, y_first + static_cast<int32_t>(i));
      uint64_t m = Within(at, image.unit(), count, anchor, tolerance);
      if (m && probe) m &= Within(at + probe->offset, image.unit(), count, probe->colour, tolerance);
      marks[i] = m;
      for (uint64_t b = m; b; b &= b - 1) ++in_column[std::countr_zero(b) + 1];
    }
    for (size_t c = 0; c < 64; ++c) in_column[c + 1] += in_column[c];
    if (in_column[64] == 0) continue;
    marked.resize(in_column[64]);
    uint32_t next[64];
    std::copy(in_column, in_column + 64, next);
    for (size_t i = 0; i < rows; ++i) {
      for (uint64_t b = marks[i]; b; b &= b - 1) marked[next[std::countr_zero(b)]++] = y_first + static_cast<int32_t>(i);
    }
    for (size_t c = 0; c < count; ++c) {
      const int32_t x = x0 + static_cast<int32_t>(c);
      for (uint32_t k = in_column[c]; k < in_column[c + 1]; ++k) {
        const int32_t y = marked[k];
        if (agrees(image.at(x, y))) return {x - ax, y - ay};
        if (pacer.step()) return {};
      }
    }
  }
  return {};
}

}  // namespace

SearchResult AnchorSearch(std::string_view image, std::string_view picture, int32_t anchor_x, int32_t anchor_y,
                          int32_t colour_similarity, int32_t count_similarity, const std::function<void()>& pump,
                          const StopCheck& stop) {
  return Search(ImagePixels(image), ImagePixels(picture), anchor_x, anchor_y, colour_similarity,
                count_similarity, pump, stop);
}

SearchResult RandomAnchorSearch(std::string_view image_bytes, std::string_view picture_bytes,
                                int32_t colour_similarity, bool use_colour_similarity, int32_t count_similarity,
                                bool use_count_similarity, const std::function<void()>& pump, const StopCheck& stop) {
  ImagePixels image(image_bytes);
  ImagePixels picture(picture_bytes);
  if (image.empty() || picture.empty()) return {};
  std::mt19937 random(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  const int32_t ax = std::uniform_int_distribution<int32_t>(0, picture.width() - 1)(random);
  const int32_t ay = std::uniform_int_distribution<int32_t>(0, picture.height() - 1)(random);
  return Search(image, picture, ax, ay, use_colour_similarity ? colour_similarity : 100,
                use_count_similarity ? count_similarity : 100, pump, stop);
}

}  // namespace quillon::vision
