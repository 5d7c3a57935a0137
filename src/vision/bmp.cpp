#include "vision/bmp.h"

#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <limits>

namespace quillon::vision {
namespace {

uint32_t Le32(std::string_view b, size_t at) { return platform::ReadLe32(b.data() + at); }

uint32_t Le16(std::string_view b, size_t at) { return platform::ReadLe16(b.data() + at); }

// The value of `mask` in `pixel`, scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>(value * 255 / max);
}

}  // namespace

std::optional<BmpLayout> ReadBmpLayout(std::string_view b) {
  if (b.size() < platform::kBmpHeadersSize || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  BmpLayout layout;
  layout.info_size = Le32(b, 14);
  if (layout.info_size < 40 || layout.info_size > b.size() - platform::kBmpFileHeaderSize) return std::nullopt;
  int32_t width = static_cast<int32_t>(Le32(b, 18));
  int32_t height = static_cast<int32_t>(Le32(b, 22));
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) return std::nullopt;
  layout.width = width;
  layout.bottom_up = height > 0;
  layout.height = height > 0 ? height : -height;
  if (Le16(b, 26) != 1) return std::nullopt;
  layout.bits = static_cast<int>(Le16(b, 28));
  layout.compression = Le32(b, 30);
  switch (layout.bits) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (layout.compression != 0) return std::nullopt;
      break;
    case 16:
    case 32:
      if (layout.compression != 0 && layout.compression != 3) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }

  size_t masks_end = platform::kBmpFileHeaderSize + layout.info_size;
  if (layout.compression == 3) {
    // The masks follow a 40-byte header, or are part of a larger one.
    if (layout.info_size == 40) masks_end += 12;
    if (b.size() < platform::kBmpFileHeaderSize + 40 + 12) return std::nullopt;
    for (int i = 0; i < 3; ++i) layout.masks[i] = Le32(b, platform::kBmpHeadersSize + 4 * static_cast<size_t>(i));
  } else if (layout.bits == 16) {
    layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
  } else if (layout.bits == 32) {
    layout.masks[0] = 0xFF0000, layout.masks[1] = 0x00FF00, layout.masks[2] = 0x0000FF;
  }

  // Sizes are checked in 64 bits against the bytes there are, so a header
  // can never make us read, or allocate, more than the file holds.
  uint64_t stride = (static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.bits) + 31) / 32 * 4;
  uint64_t data = stride * static_cast<uint64_t>(layout.height);
  uint64_t offset = Le32(b, 10);
  if (offset < masks_end || offset > b.size() || data > b.size() - offset) return std::nullopt;
  layout.stride = static_cast<size_t>(stride);
  layout.data_offset = static_cast<size_t>(offset);
  if (layout.bits <= 8) {
    layout.palette_offset = masks_end;
    uint32_t used = Le32(b, 46);
    uint32_t full = 1u << layout.bits;
    uint32_t room = static_cast<uint32_t>((offset - masks_end) / 4);
    layout.palette_entries = std::min(used == 0 || used > full ? full : used, room);
  }
  return layout;
}

RgbImage DecodeBmp(std::string_view b) {
  std::optional<BmpLayout> layout = ReadBmpLayout(b);
  if (!layout) return {};
  RgbImage image;
  image.width = layout->width;
  image.height = layout->height;
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  const auto* base = reinterpret_cast<const uint8_t*>(b.data());
  for (int32_t y = 0; y < image.height; ++y) {
    int32_t stored = layout->bottom_up ? image.height - 1 - y : y;
    const uint8_t* row = base + layout->data_offset + static_cast<size_t>(stored) * layout->stride;
    uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3;
    for (int32_t x = 0; x < image.width; ++x, out += 3) {
      switch (layout->bits) {
        case 24:
          out[0] = row[x * 3], out[1] = row[x * 3 + 1], out[2] = row[x * 3 + 2];
          break;
        case 32:
        case 16: {
          uint32_t pixel = layout->bits == 32 ? Le32({reinterpret_cast<const char*>(row), layout->stride}, x * 4u)
                                              : Le16({reinterpret_cast<const char*>(row), layout->stride}, x * 2u);
          out[0] = Channel(pixel, layout->masks[2]);
          out[1] = Channel(pixel, layout->masks[1]);
          out[2] = Channel(pixel, layout->masks[0]);
          break;
        }
        default: {  // 1, 4 or 8 bits: an index into the colour table
          int per_byte = 8 / layout->bits;
          uint8_t byte = row[x / per_byte];
          int shift = (per_byte - 1 - x % per_byte) * layout->bits;
          uint32_t index = (byte >> shift) & ((1u << layout->bits) - 1);
          if (index < layout->palette_entries) {
            const uint8_t* entry = base + layout->palette_offset + index * 4;
            out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
          } else {
            out[0] = out[1] = out[2] = 0;
          }
        }
      }
    }
  }
  return image;
}

namespace {

// Qt loads its image-format plugins when a picture is first decoded, and
// they belong to the thread that loaded them. Decoded first on a run's
// worker, they would outlive it and corrupt the heap when the process ends;
// loaded here, before main(), they belong to the main thread.
[[maybe_unused]] const bool kImagePluginsOnTheMainThread = (QImageReader::supportedImageFormats(), true);

}  // namespace

RgbImage DecodeImage(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  QImage decoded;
  if (!decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return {};
  QImage rgb = decoded.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull() || rgb.width() <= 0 || rgb.height() <= 0) return {};
  RgbImage image;
  image.width = rgb.width();
  image.height = rgb.height();
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  for (int32_t y = 0; y < image.height; ++y) {
    const uchar* in = rgb.constScanLine(y);
    uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3;
    for (int32_t x = 0; x < image.width; ++x) {  // RGB888 holds red first
      out[x * 3] = in[x * 3 + 2], out[x * 3 + 1] = in[x * 3 + 1], out[x * 3 + 2] = in[x * 3];
    }
  }
  return image;
}

BmpImage EncodeBmp24(const RgbImage& image) {
  if (image.empty()) return {};
  size_t stride = platform::BmpStride(image.width, 24);
  size_t size = stride * static_cast<size_t>(image.height);
  BmpImage out(platform::kBmpHeadersSize + size, '\0');
  platform::WriteBmpHeaders(out.data(), image.width, image.height, 24, static_cast<uint32_t>(size));
  for (int32_t y = 0; y < image.height; ++y) {
    char* row = out.data() + platform::kBmpHeadersSize + static_cast<size_t>(image.height - 1 - y) * stride;
    std::memcpy(row, image.at(0, y), static_cast<size_t>(image.width) * 3);
  }
  return out;
}

BmpImage ToBmp24(std::string_view bytes) {
  std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
  if (layout && layout->bits == 24 && layout->bottom_up && layout->info_size == 40) return BmpImage(bytes);
  return EncodeBmp24(DecodeImage(bytes));
}

}  // namespace quillon::vision
