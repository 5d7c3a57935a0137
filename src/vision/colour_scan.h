#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vision/bmp.h"

namespace quillon::vision {

// The pixels of a 24-bit image where they lie: rows of blue, green, red
// bytes, row 0 at the top. A view; whoever made it keeps the bytes.
struct PixelRows {
  const uint8_t* first = nullptr;  // the top row
  ptrdiff_t step = 0;              // bytes from one row to the one below
  int32_t width = 0;
  int32_t height = 0;

  const uint8_t* row(int32_t y) const { return first + static_cast<ptrdiff_t>(y) * step; }
  const uint8_t* at(int32_t x, int32_t y) const { return row(y) + static_cast<ptrdiff_t>(x) * 3; }
};

PixelRows RowsOf(const RgbImage& image);

// A capture's pixels: a 24-bit BMP is read where it lies, any other depth
// this program reads is converted first. Empty (height 0) when the bytes
// are no such picture.
class CapturePixels {
 public:
  explicit CapturePixels(BmpImage bmp);
  CapturePixels(const CapturePixels&) = delete;
  CapturePixels& operator=(const CapturePixels&) = delete;

  const PixelRows& rows() const { return rows_; }
  bool empty() const { return rows_.height == 0; }

 private:
  BmpImage bmp_;
  PixelRows rows_;
};

// An inclusive range of colours, channel by channel (blue, green, red).
struct ColourRange {
  uint8_t low[3] = {0, 0, 0};
  uint8_t high[3] = {255, 255, 255};

  bool contains(const uint8_t* pixel) const {
    return pixel[0] >= low[0] && pixel[0] <= high[0] && pixel[1] >= low[1] && pixel[1] <= high[1] &&
           pixel[2] >= low[2] && pixel[2] <= high[2];
  }
};

// Whether a pixel lies in one of the ranges.
bool InRanges(const uint8_t* pixel, std::span<const ColourRange> ranges);

// Sets bit i (of word i / 64, bit i % 64) of `bits` for each of the `count`
// pixels from `pixels` that lies in one of the ranges, and clears the
// others; the bits of the last word beyond `count` are cleared too.
// `bits` holds (count + 63) / 64 words. Many pixels a step where the
// processor allows.
void MarkInRanges(const uint8_t* pixels, size_t count, std::span<const ColourRange> ranges, uint64_t* bits);

// The index of the first of `count` pixels that lies in one of the ranges;
// `count` when none does.
size_t FirstInRanges(const uint8_t* pixels, size_t count, std::span<const ColourRange> ranges);

// The widest step the two scans above may take: 64, 32 or 16 pixels, or 1
// for one pixel at a time; the processor's own limit holds as well. For
// tests of every way the scans can go.
void LimitScanStep(int pixels);

// The limit set above (64 unless a test narrowed it), which other loops of
// many pixels a step honour as well.
int ScanStepLimit();

}  // namespace quillon::vision
