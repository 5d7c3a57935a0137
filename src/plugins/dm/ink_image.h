#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/desktop.h"
#include "vision/colour_scan.h"

namespace quillon::plugins {

// A rectangle of an image made two-coloured, each pixel ink or not: what
// the text search reads and the font maker cuts glyphs from.
class InkImage {
 public:
  InkImage() = default;
  InkImage(int32_t width, int32_t height);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool ink(int32_t x, int32_t y) const { return (row(y)[x / 64] >> (x % 64)) & 1; }
  void setInk(int32_t x, int32_t y) { row(y)[x / 64] |= uint64_t{1} << (x % 64); }

  // The 64 pixels of row y from column x on (0 <= x < width), as bits from
  // bit 0; pixels past the row's end read as no ink.
  uint64_t bitsAt(int32_t x, int32_t y) const {
    const uint64_t* r = row(y);
    size_t word = static_cast<size_t>(x) / 64;
    unsigned shift = static_cast<unsigned>(x) % 64;
    uint64_t bits = r[word] >> shift;
    if (shift) bits |= r[word + 1] << (64 - shift);
    return bits;
  }

  uint64_t* row(int32_t y) { return bits_.data() + static_cast<size_t>(y) * stride_; }
  const uint64_t* row(int32_t y) const { return bits_.data() + static_cast<size_t>(y) * stride_; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t stride_ = 0;  // words a row, one more than the pixels need
  std::vector<uint64_t> bits_;
};

// The rectangle `area` (inside the image) with its pixels in one of the
// colours as ink.
InkImage Binarise(const vision::PixelRows& pixels, const platform::Rect& area,
                  std::span<const vision::ColourRange> ink);

}  // namespace quillon::plugins
