#include "vision/palette_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "vision/bmp.h"
#include "vision/scratch.h"

namespace quillon::vision {
namespace {

std::array<PaletteColour, 256> BuildPalette() {
  std::array<PaletteColour, 256> p{};
  const PaletteColour first[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
  const PaletteColour last[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                  {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 10; ++i) p[static_cast<size_t>(i)] = first[i];
  for (int i = 10; i <= 245; ++i) {
    p[static_cast<size_t>(i)] = {static_cast<uint8_t>(32 * (i % 8)), static_cast<uint8_t>(32 * ((i / 8) % 8)),
                                 static_cast<uint8_t>(64 * (i / 64))};
  }
  for (int i = 0; i < 10; ++i) p[static_cast<size_t>(246 + i)] = last[i];
  return p;
}

// Palette index of every cell of 8 x 8 x 8 colour values (5 bits each).
std::array<uint8_t, 32768> BuildCells() {
  const auto& palette = FixedPalette256();
  std::array<uint8_t, 32768> cells{};
  for (int cell = 0; cell < 32768; ++cell) {
    int r = ((cell >> 10) & 31) * 8 + 4, g = ((cell >> 5) & 31) * 8 + 4, b = (cell & 31) * 8 + 4;
    int best = 0;
    int best_distance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      const PaletteColour& c = palette[static_cast<size_t>(i)];
      int d = (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
      if (d < best_distance) best = i, best_distance = d;
    }
    cells[static_cast<size_t>(cell)] = static_cast<uint8_t>(best);
  }
  return cells;
}

const std::array<uint8_t, 32768>& Cells() {
  static const std::array<uint8_t, 32768> cells = BuildCells();
  return cells;
}

struct IndexImage {
  int32_t width = 0, height = 0;
  size_t stride = 0;
  std::optional<Scratch> scratch;  // holds the bytes
  std::string_view bytes;          // bottom row first, rows padded with index 0
};

// Reduces a 24-bit BMP straight from its rows, other images after decoding.
IndexImage Reduce(std::string_view bytes) {
  IndexImage out;
  const auto& cells = Cells();
  auto fill = [&](int32_t width, int32_t height, auto&& pixel_row) {
    out.width = width, out.height = height;
    out.stride = static_cast<size_t>(width) + static_cast<size_t>((4 - width % 4) % 4);
    const size_t size = out.stride * static_cast<size_t>(height);
    char* bytes = out.scratch.emplace(size).as<char>();
    out.bytes = std::string_view(bytes, size);
    for (int32_t row = 0; row < height; ++row) {  // row 0 is the bottom row
      const uint8_t* in = pixel_row(row);
      char* to = bytes + out.stride * static_cast<size_t>(row);
      for (int32_t x = 0; x < width; ++x, in += 3) {
        to[x] = static_cast<char>(cells[static_cast<size_t>((in[2] >> 3) << 10 | (in[1] >> 3) << 5 | in[0] >> 3)]);
      }
      std::memset(to + width, 0, out.stride - static_cast<size_t>(width));
    }
  };
  std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
  if (layout && layout->bits == 24 && layout->bottom_up) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + layout->data_offset;
    fill(layout->width, layout->height, [&](int32_t row) { return data + layout->stride * static_cast<size_t>(row); });
    return out;
  }
  RgbImage image = DecodeImage(bytes);
  if (image.empty()) return out;
  fill(image.width, image.height, [&](int32_t row) { return image.at(0, image.height - 1 - row); });
  return out;
}

}  // namespace

const std::array<PaletteColour, 256>& FixedPalette256() {
  static const std::array<PaletteColour, 256> palette = BuildPalette();
  return palette;
}

uint8_t PaletteIndex(uint8_t r, uint8_t g, uint8_t b) {
  return Cells()[static_cast<size_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)];
}

SearchResult RowStripSearch(std::string_view image_bytes, std::string_view picture_bytes, const StopCheck& stop) {
  IndexImage image = Reduce(image_bytes);
  IndexImage picture = Reduce(picture_bytes);
  if (image.bytes.empty() || picture.bytes.empty()) return {};
  const size_t w = static_cast<size_t>(picture.width);
  const size_t g = image.stride;
  const std::string_view haystack = image.bytes;
  auto row = [&](int32_t j) { return picture.bytes.substr(picture.stride * static_cast<size_t>(j), w); };
  // The rows above the first are compared, the least like the first row
  // first: where the screen repeats the first row (a flat background) they
  // turn a false occurrence away at once. All must agree, whatever the order.
  std::vector<std::pair<size_t, int32_t>> rows;  // bytes unlike the first row, row
  for (int32_t j = 1; j < picture.height; ++j) {
    size_t unlike = 0;
    for (size_t k = 0; k < w; ++k) unlike += row(j)[k] != row(0)[k];
    rows.push_back({unlike, j});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  StopPoll poll(stop);
  size_t p = 0;
  for (;;) {
    const void* hit = p + w <= haystack.size() ? memmem(haystack.data() + p, haystack.size() - p, picture.bytes.data(), w)
                                               : nullptr;
    if (!hit) return {};
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - haystack.data());
    if (poll(at - p + w)) return {};
    bool all = true;
    for (size_t k = 0; k < rows.size() && all; ++k) {
      size_t from = at + g * static_cast<size_t>(rows[k].second);
      all = from + w <= haystack.size() && haystack.substr(from, w) == row(rows[k].second);
      if (poll(w)) return {};
    }
    if (all) {
      int64_t left = static_cast<int64_t>(at % g);
      int64_t bottom = image.height - 1 - static_cast<int64_t>(at / g);
      return {static_cast<int32_t>(left + picture.width / 2), static_cast<int32_t>(bottom - picture.height / 2)};
    }
    p = at + 1;
  }
}

}  // namespace quillon::vision
