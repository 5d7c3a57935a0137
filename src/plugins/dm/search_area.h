#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/desktop.h"

// What the searches of our Dm component share: the rectangle they search
// and the order they go through it.
namespace quillon::plugins {

// The part of a region (left, top, right, bottom; right and bottom one past
// the last pixel, so 0, 0, width, height is everything) that lies inside an
// image of that size; nothing when that part is empty.
inline std::optional<platform::Rect> ClampRegion(const platform::Rect& region, int32_t width, int32_t height) {
  platform::Rect r{std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, width),
                   std::min(region.bottom, height)};
  if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
  return r;
}

// How many of `pixels` compared may fail at a similarity (0 to 1): the
// whole part of (1 - similarity) x pixels. A similarity of 1 or more, or
// one that is not a number, lets none fail; one of 0 or less, all of them.
inline int64_t AllowedFailures(double similarity, int64_t pixels) {
  if (!(similarity < 1)) return 0;
  double share = 1 - std::max(similarity, 0.0);
  // A hair added, so 0.9 of 20 (which doubles store a little off) gives 2.
  return std::min(pixels, static_cast<int64_t>(std::floor(share * static_cast<double>(pixels) + 1e-6)));
}

// The order of a search: direction 0 goes through the rows from the top
// and each row from the left; 1 through the rows from the bottom; 2 through
// each row from the right; 3 and above both. Any other value is 0.
class ScanOrder {
 public:
  explicit ScanOrder(int direction)
      : upwards_(direction == 1 || direction >= 3), leftwards_(direction == 2 || direction >= 3) {}

  // The row of step `step` through first..last (inclusive).
  int32_t row(int32_t step, int32_t first, int32_t last) const { return upwards_ ? last - step : first + step; }

  // The first marked candidate of `words` words of marks (bit i % 64 of
  // word i / 64 for candidate i) in this order, or -1 when none is marked.
  int64_t pick(const uint64_t* marks, size_t words) const {
    for (size_t n = 0; n < words; ++n) {
      size_t word = leftwards_ ? words - 1 - n : n;
      if (uint64_t bits = marks[word]) {
        int bit = leftwards_ ? 63 - std::countl_zero(bits) : std::countr_zero(bits);
        return static_cast<int64_t>(word * 64 + static_cast<size_t>(bit));
      }
    }
    return -1;
  }

  bool leftwards() const { return leftwards_; }

 private:
  bool upwards_;
  bool leftwards_;
};

}  // namespace quillon::plugins
