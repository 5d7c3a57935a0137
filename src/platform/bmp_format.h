#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quillon::platform {

// A complete BMP file held in memory; the empty string means no image.
using BmpImage = std::string;

inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoHeaderSize = 40;
inline constexpr size_t kBmpHeadersSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;

// Bytes per row: rows are padded to a multiple of 4 bytes.
constexpr size_t BmpStride(int64_t width, int bits_per_pixel) {
  return static_cast<size_t>((width * bits_per_pixel + 31) / 32 * 4);
}

inline uint32_t ReadLe16(const char* at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(at[0])) | static_cast<uint32_t>(static_cast<uint8_t>(at[1])) << 8;
}

inline uint32_t ReadLe32(const char* at) {
  return ReadLe16(at) | ReadLe16(at + 2) << 16;
}

inline void PutLe16(char* at, uint32_t value) {
  at[0] = static_cast<char>(value & 0xFF);
  at[1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void PutLe32(char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes the 54 bytes of the file and info headers of an uncompressed,
// bottom-up image whose pixel data (of `image_size` bytes) follows the
// colour table of `palette_bytes` bytes.
inline void WriteBmpHeaders(char* at, int32_t width, int32_t height, int bits_per_pixel, uint32_t image_size,
                            uint32_t palette_bytes = 0) {
  std::memset(at, 0, kBmpHeadersSize);
  at[0] = 'B';
  at[1] = 'M';
  uint32_t offset = static_cast<uint32_t>(kBmpHeadersSize) + palette_bytes;
  PutLe32(at + 2, offset + image_size);
  PutLe32(at + 10, offset);
  PutLe32(at + 14, static_cast<uint32_t>(kBmpInfoHeaderSize));
  PutLe32(at + 18, static_cast<uint32_t>(width));
  PutLe32(at + 22, static_cast<uint32_t>(height));
  PutLe16(at + 26, 1);
  PutLe16(at + 28, static_cast<uint32_t>(bits_per_pixel));
  PutLe32(at + 34, image_size);
}

}  // namespace quillon::platform
