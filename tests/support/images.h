#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "platform/bmp_format.h"

namespace quillon::testing {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

using PixelFunction = std::function<Rgb(int32_t x, int32_t y)>;

// A bottom-up BMP of `bits` per pixel (24 or 32) drawn by a function of
// (x, y), y from the top. Padding bytes are filled with junk, as real files
// may have them.
inline platform::BmpImage MakeBmp(int32_t width, int32_t height, const PixelFunction& pixel, int bits = 24) {
  size_t stride = platform::BmpStride(width, bits);
  size_t size = stride * static_cast<size_t>(height);
  platform::BmpImage out(platform::kBmpHeadersSize + size, '\x5A');
  platform::WriteBmpHeaders(out.data(), width, height, bits, static_cast<uint32_t>(size));
  for (int32_t y = 0; y < height; ++y) {
    char* row = out.data() + platform::kBmpHeadersSize + static_cast<size_t>(height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      char* p = row + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
      p[0] = static_cast<char>(c.b), p[1] = static_cast<char>(c.g), p[2] = static_cast<char>(c.r);
      if (bits == 32) p[3] = 0;
    }
  }
  return out;
}

inline platform::BmpImage Solid(int32_t width, int32_t height, Rgb colour) {
  return MakeBmp(width, height, [=](int32_t, int32_t) { return colour; });
}

// Colour noise that is the same for the same seed.
inline PixelFunction Noise(uint32_t seed) {
  return [seed](int32_t x, int32_t y) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return Rgb{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16)};
  };
}

// `picture` drawn over `background` with its top-left corner at (px, py).
inline PixelFunction Overlay(PixelFunction background, PixelFunction picture, int32_t px, int32_t py, int32_t pw,
                             int32_t ph) {
  return [=](int32_t x, int32_t y) {
    if (x >= px && x < px + pw && y >= py && y < py + ph) return picture(x - px, y - py);
    return background(x, y);
  };
}

// The colour of pixel (x, y) of a 24- or 32-bit bottom-up BMP.
inline Rgb PixelOf(const platform::BmpImage& bmp, int32_t x, int32_t y) {
  auto le32 = [&](size_t at) { return platform::ReadLe32(bmp.data() + at); };
  int32_t width = static_cast<int32_t>(le32(18)), height = static_cast<int32_t>(le32(22));
  int bits = static_cast<uint8_t>(bmp[28]);
  size_t offset = le32(10);
  const char* p = bmp.data() + offset + static_cast<size_t>(height - 1 - y) * platform::BmpStride(width, bits) +
                  static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
  return {static_cast<uint8_t>(p[2]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[0])};
}

}  // namespace quillon::testing
