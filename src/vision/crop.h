#pragma once

#include <cstdint>
#include <string_view>

#include "vision/bmp.h"

namespace quillon::vision {

// Cuts the rectangle (x, y, width, height), y from the top, out of a BMP of
// 8, 16, 24 or 32 bits per pixel. A rectangle that reaches past the right
// or bottom edge is shortened to it; one that starts outside the image, has
// a size of 0 or less, or an image of another kind gives the empty string.
// An 8-bit image keeps its colour table.
BmpImage CropImage(std::string_view image, int32_t x, int32_t y, int32_t width, int32_t height);

// The size of an image given as its bytes or as the name of a file holding
// them, in any format the decoders read; 0 on failure.
int32_t ImageWidth(std::string_view image_or_file);
int32_t ImageHeight(std::string_view image_or_file);

}  // namespace quillon::vision
