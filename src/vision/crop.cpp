#include "vision/crop.h"

#include <cstring>

#include "core/text/file_io.h"

namespace quillon::vision {

BmpImage CropImage(std::string_view image, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::optional<BmpLayout> layout = ReadBmpLayout(image);
  if (!layout || layout->compression != 0 || layout->bits < 8 || !layout->bottom_up) return {};
  const size_t unit = static_cast<size_t>(layout->bits / 8);
  const size_t offset = layout->bits == 8 ? platform::kBmpHeadersSize + 1024 : platform::kBmpHeadersSize;
  // An 8-bit image needs its whole colour table in front of its pixels.
  if (layout->bits == 8 && (layout->data_offset < offset || layout->info_size != 40)) return {};

  const int64_t W = layout->width, H = layout->height;
  int64_t left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
  if (W < left || H < top || w <= 0 || h <= 0) return {};
  int64_t width = left + w > W ? W - left : w;
  int64_t height = top + h > H ? H - top : h;
  if (width <= 0 || height <= 0) return {};  // a rectangle that starts on the edge

  const size_t source_stride = layout->stride;
  const size_t stride = platform::BmpStride(width, layout->bits);
  const size_t size = stride * static_cast<size_t>(height);
  BmpImage out(offset + size, '\0');
  platform::WriteBmpHeaders(out.data(), static_cast<int32_t>(width), static_cast<int32_t>(height), layout->bits,
                            0, static_cast<uint32_t>(offset - platform::kBmpHeadersSize));
  // The image-size field stays 0, which a crop may leave; the file-size
  // field is the whole length, which readers check.
  platform::PutLe32(out.data() + 2, static_cast<uint32_t>(out.size()));
  if (layout->bits == 8) std::memcpy(out.data() + platform::kBmpHeadersSize, image.data() + 54, 1024);

  // Destination row i is the stride's worth of bytes from the source row
  // at the same height, starting at the rectangle's left edge; near the end
  // of the data only what is there is copied.
  const char* pixels = image.data() + layout->data_offset;
  const size_t data_size = source_stride * static_cast<size_t>(H);
  size_t first = source_stride * static_cast<size_t>(H - top - height) + static_cast<size_t>(left) * unit;
  for (int64_t i = 0; i < height; ++i) {
    size_t from = first + source_stride * static_cast<size_t>(i);
    size_t count = std::min(stride, data_size - std::min(from, data_size));
    std::memcpy(out.data() + offset + stride * static_cast<size_t>(i), pixels + from, count);
  }
  return out;
}

namespace {

RgbImage DecodeArgument(std::string_view image_or_file) {
  // A text that names an existing file stands for that file's bytes.
  if (!image_or_file.empty() && image_or_file.size() < 4096 && image_or_file.find('\0') == std::string_view::npos &&
      IsRegularFile(std::string(image_or_file))) {
    FileBytes file = ReadFileBytes(std::string(image_or_file));
    return file.bytes ? DecodeImage(*file.bytes) : RgbImage();
  }
  return DecodeImage(image_or_file);
}

}  // namespace

int32_t ImageWidth(std::string_view image_or_file) {
  if (std::optional<BmpLayout> layout = ReadBmpLayout(image_or_file)) return layout->width;
  return DecodeArgument(image_or_file).width;
}

int32_t ImageHeight(std::string_view image_or_file) {
  if (std::optional<BmpLayout> layout = ReadBmpLayout(image_or_file)) return layout->height;
  return DecodeArgument(image_or_file).height;
}

}  // namespace quillon::vision
