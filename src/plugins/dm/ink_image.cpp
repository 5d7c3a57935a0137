#include "plugins/dm/ink_image.h"

namespace quillon::plugins {

InkImage::InkImage(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      stride_(static_cast<size_t>(width + 63) / 64 + 1),
      bits_(stride_ * static_cast<size_t>(height), 0) {}

InkImage Binarise(const vision::PixelRows& pixels, const platform::Rect& area,
                  std::span<const vision::ColourRange> ink) {
  InkImage image(area.right - area.left, area.bottom - area.top);
  for (int32_t y = 0; y < image.height(); ++y) {
    vision::MarkInRanges(pixels.at(area.left, area.top + y), static_cast<size_t>(image.width()), ink, image.row(y));
  }
  return image;
}

}  // namespace quillon::plugins
