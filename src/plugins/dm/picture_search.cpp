#include "plugins/dm/picture_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "plugins/dm/search_area.h"

namespace quillon::plugins {
namespace {

struct Sample {
  int32_t dx, dy;
  vision::ColourRange range;
};

bool SameColour(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The pixels to compare, each with the colours it accepts: first one pixel
// and then one of another colour, which between them turn most places away
// at once, then the others.
std::vector<Sample> Samples(const vision::RgbImage& picture, const std::array<uint8_t, 3>& tolerance) {
  const int32_t w = picture.width, h = picture.height;
  const uint8_t* corner = picture.at(0, 0);
  bool transparent = SameColour(picture.at(w - 1, 0), corner) && SameColour(picture.at(0, h - 1), corner) &&
                     SameColour(picture.at(w - 1, h - 1), corner);
  std::vector<Sample> samples;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = picture.at(x, y);
      if (transparent && SameColour(p, corner)) continue;
      Sample s{x, y, {}};
      for (int c = 0; c < 3; ++c) {
        s.range.low[c] = static_cast<uint8_t>(std::max(0, p[c] - tolerance[static_cast<size_t>(c)]));
        s.range.high[c] = static_cast<uint8_t>(std::min(255, p[c] + tolerance[static_cast<size_t>(c)]));
      }
      samples.push_back(s);
    }
  }
  for (size_t i = 1; i < samples.size(); ++i) {
    if (!SameColour(picture.at(samples[i].dx, samples[i].dy), picture.at(samples[0].dx, samples[0].dy))) {
      std::rotate(samples.begin() + 1, samples.begin() + static_cast<ptrdiff_t>(i),
                  samples.begin() + static_cast<ptrdiff_t>(i) + 1);
      break;
    }
  }
  return samples;
}

// Per-candidate counters of failed pixels, 64 candidates at once, kept bit
// by bit ("bit-sliced"): plane p holds bit p of every counter. They start
// at 2^B - limit, so a counter overflows exactly when `limit` pixels have
// failed.
class FailureCounters {
 public:
  explicit FailureCounters(int64_t limit) : planes_(std::bit_width(static_cast<uint64_t>(limit))) {
    uint64_t start = (uint64_t{1} << planes_) - static_cast<uint64_t>(limit);
    for (int p = 0; p < planes_; ++p) start_[p] = (start >> p) & 1 ? ~uint64_t{0} : 0;
  }
  void reset() { std::copy(start_, start_ + planes_, plane_); }
  // Counts one more failure for the candidates in `failed`; gives those that
  // reached the limit.
  uint64_t add(uint64_t failed) {
    for (int p = 0; p < planes_ && failed; ++p) {
      uint64_t carry = plane_[p] & failed;
      plane_[p] ^= failed;
      failed = carry;
    }
    return failed;
  }

 private:
  int planes_;
  uint64_t start_[64] = {};
  uint64_t plane_[64] = {};
};

}  // namespace

vision::SearchResult FindPicture(const vision::PixelRows& pixels, const platform::Rect& region,
                                 const vision::RgbImage& picture, const std::array<uint8_t, 3>& tolerance,
                                 double similarity, int direction) {
  std::optional<platform::Rect> area = ClampRegion(region, pixels.width, pixels.height);
  if (!area || picture.empty()) return {};
  const int32_t w = picture.width, h = picture.height;
  if (w > area->right - area->left || h > area->bottom - area->top) return {};
  const int32_t left = area->left, top = area->top, last_x = area->right - w, last_y = area->bottom - h;
  const ScanOrder order(direction);
  const std::vector<Sample> samples = Samples(picture, tolerance);
  if (samples.empty()) {
    return {order.leftwards() ? last_x : left, order.row(0, top, last_y)};
  }
  const auto n = static_cast<int64_t>(samples.size());
  int64_t allowed = 0;
  if (similarity < 1) {
    double share = std::isnan(similarity) ? 1.0 : 1 - std::max(similarity, 0.0);
    allowed = std::min(n, static_cast<int64_t>(std::floor(share * static_cast<double>(n) + 1e-6)));
  }
  if (allowed >= n) return {order.leftwards() ? last_x : left, order.row(0, top, last_y)};

  const auto count = static_cast<size_t>(last_x - left + 1);
  const size_t words = (count + 63) / 64;
  std::vector<uint64_t> marks(words), more(words);
  auto mark = [&](const Sample& s, int32_t x, int32_t y, size_t how_many, uint64_t* into) {
    vision::MarkInRanges(pixels.at(x + s.dx, y + s.dy), how_many, std::span(&s.range, 1), into);
  };

  for (int32_t step = 0; step <= last_y - top; ++step) {
    int32_t y = order.row(step, top, last_y);
    if (allowed == 0) {
      // Every pixel must match: the first two turn most places away for a
      // whole row at once, the rest are compared place by place.
      mark(samples[0], left, y, count, marks.data());
      if (samples.size() > 1) {
        mark(samples[1], left, y, count, more.data());
        for (size_t k = 0; k < words; ++k) marks[k] &= more[k];
      }
      for (int64_t i; (i = order.pick(marks.data(), words)) >= 0;) {
        marks[static_cast<size_t>(i) / 64] &= ~(uint64_t{1} << (i % 64));
        auto x = left + static_cast<int32_t>(i);
        bool all = std::all_of(samples.begin() + 1, samples.end(),
                               [&](const Sample& s) { return s.range.contains(pixels.at(x + s.dx, y + s.dy)); });
        if (all) return {x, y};
      }
      continue;
    }
    // Some pixels may fail: 64 places at a time count their failures pixel
    // by pixel until every one of them has failed too often.
    FailureCounters failures(allowed + 1);
    for (size_t k = 0; k < words; ++k) {
      size_t word = order.leftwards() ? words - 1 - k : k;
      size_t first = word * 64, how_many = std::min<size_t>(64, count - first);
      uint64_t alive = how_many == 64 ? ~uint64_t{0} : (uint64_t{1} << how_many) - 1;
      failures.reset();
      for (const Sample& s : samples) {
        uint64_t matched = 0;
        mark(s, left + static_cast<int32_t>(first), y, how_many, &matched);
        alive &= ~failures.add(alive & ~matched);
        if (!alive) break;
      }
      if (alive) return {left + static_cast<int32_t>(first + static_cast<size_t>(order.pick(&alive, 1))), y};
    }
  }
  return {};
}

}  // namespace quillon::plugins
