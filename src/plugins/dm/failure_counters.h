#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace quillon::plugins {

// Counters of failed pixels for 64 candidate places at once, kept bit by
// bit ("bit-sliced"): plane p holds bit p of every counter. They start at
// 2^planes - limit, so a counter overflows exactly when `limit` pixels of
// its place have failed.
class FailureCounters {
 public:
  explicit FailureCounters(int64_t limit) : planes_(std::bit_width(static_cast<uint64_t>(limit))) {
    uint64_t start = (uint64_t{1} << planes_) - static_cast<uint64_t>(limit);
    for (int p = 0; p < planes_; ++p) start_[p] = (start >> p) & 1 ? ~uint64_t{0} : 0;
    reset();
  }

  void reset() { std::copy(start_, start_ + planes_, plane_); }

  // Counts one more failure for the places in `failed`; gives those that
  // reached the limit now.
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
  // Only the first planes_ of each are used.
  uint64_t start_[64];
  uint64_t plane_[64];
};

}  // namespace quillon::plugins
