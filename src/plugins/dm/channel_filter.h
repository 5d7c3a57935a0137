#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The quick test of the picture search that allows failing pixels: the
// places of a row held against one channel of the picture's pixels at a
// time, many places a step.
namespace quillon::plugins {

// One pixel of the picture as the quick test sees it: where it lies from a
// place in a plane of one channel of the screen (that channel's bytes of
// the searched area, row after row), and the values it accepts there,
// low to low + width. Both bounds are kept in each of four bytes, which a
// vector step spreads over its lanes with a plain load.
struct ChannelSample {
  ChannelSample(ptrdiff_t at, uint8_t low_value, uint8_t high_value)
      : offset(at), low(low_value * 0x01010101u), width(static_cast<uint8_t>(high_value - low_value) * 0x01010101u) {}

  ptrdiff_t offset;
  uint32_t low;
  uint32_t width;
};

// Sets bit i % 64 of alive[i / 64] for each place i of first..end - 1
// (`first` a multiple of 64; place i's pixel of sample s lies at
// plane[i + s.offset]) where at most `allowed` samples lie outside their
// values, and leaves every other bit as it is. A pixel that matches in all
// three channels matches in this one: a place left unmarked has more than
// `allowed` failing pixels. Places between 0 and `first` may be read to
// fill a step, never marked; places from `end` on are never read.
void MarkFewMismatches(const uint8_t* plane, size_t first, size_t end, std::span<const ChannelSample> samples,
                       int64_t allowed, uint64_t* alive);

}  // namespace quillon::plugins
