#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bmp_format.h"

namespace quillon::vision {

using platform::BmpImage;

// What the headers of a BMP file say, checked against the file's length:
// every pixel the headers promise lies inside the bytes.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;       // always positive; see bottom_up
  bool bottom_up = true;    // rows stored from the bottom (a positive height)
  int bits = 0;             // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0; // 0 plain; 3 (bit fields) for 16 and 32 bits
  uint32_t info_size = 0;   // size of the info header
  size_t data_offset = 0;   // where the pixel rows start
  size_t stride = 0;        // bytes per row, padding included
  size_t palette_offset = 0;
  uint32_t palette_entries = 0;  // colour-table entries present (1, 4, 8 bits)
  uint32_t masks[3] = {0, 0, 0}; // red, green, blue masks of bit-field images
};

// The one reader of BMP headers. Nothing when the bytes are no BMP this
// program can read: a wrong signature, a header cut short, sizes of zero or
// less, sizes whose products overflow, a depth or compression it does not
// know, pixel data that is shorter than the headers claim.
std::optional<BmpLayout> ReadBmpLayout(std::string_view bytes);

// An image as 24-bit pixels (blue, green, red), rows from the top, no
// padding.
struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  bool empty() const { return pixels.empty(); }
  const uint8_t* at(int32_t x, int32_t y) const {
    return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  }
};

// Decodes a BMP of any depth this program reads; empty when it cannot.
RgbImage DecodeBmp(std::string_view bytes);

// Decodes a BMP, or any other picture format the toolkit reads (PNG, JPEG,
// GIF ...); empty when neither can.
RgbImage DecodeImage(std::string_view bytes);

// A 24-bit, bottom-up BMP of an image.
BmpImage EncodeBmp24(const RgbImage& image);

// The same bytes as a 24-bit BMP: a 24-bit BMP comes back unchanged, other
// depths are converted; empty when the bytes are no readable image.
BmpImage ToBmp24(std::string_view bytes);

}  // namespace quillon::vision
