// The 24-bit BMP files the tests write (tests/e2e/bmp.py), read by the probe
// windows that show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace probe {

// A 24-bit bottom-up BMP as 0xRRGGBB pixels, rows from the top; false when
// the file is not one or is cut short.
inline bool LoadBmp(const char* path, int* width, int* height, std::vector<uint32_t>* pixels) {
  std::ifstream file(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
  };
  if (b.size() < 54 || b[0] != 'B' || b[28] != 24) return false;
  int32_t w = static_cast<int32_t>(le32(18)), h = static_cast<int32_t>(le32(22));
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4, offset = le32(10);
  if (offset > b.size() || stride * static_cast<size_t>(h) > b.size() - offset) return false;
  *width = w;
  *height = h;
  pixels->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(b.data() + offset + static_cast<size_t>(h - 1 - y) * stride);
    for (int x = 0; x < w; ++x) {
      (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(row[x * 3]) | static_cast<uint32_t>(row[x * 3 + 1]) << 8 |
          static_cast<uint32_t>(row[x * 3 + 2]) << 16;
    }
  }
  return true;
}

}  // namespace probe
