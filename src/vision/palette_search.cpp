#include "vision/palette_search.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/cpu_features.h"
#include "vision/bmp.h"
#include "vision/scratch.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Palette index of every cell of 32 x 32 x 32 colour values (5 bits each):
// the nearest palette colour to the cell's centre, the first of equals.
std::array<uint8_t, 32768> BuildCells() {
  const auto& palette = FixedPalette256();
  auto distance = [&](int i, int r, int g, int b) {
    const PaletteColour& c = palette[static_cast<size_t>(i)];
    return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
  };
  std::array<uint8_t, 32768> cells{};
  for (int cell = 0; cell < 32768; ++cell) {
    int r = ((cell >> 10) & 31) * 8 + 4, g = ((cell >> 5) & 31) * 8 + 4, b = (cell & 31) * 8 + 4;
    // Entries 10 to 245 are a grid (red and green in steps of 32, blue of
    // 64, the index growing with red, then green, then blue). No centre
    // lies halfway between two grid values, so the grid's nearest colour is
    // the nearest value channel by channel; where the grid lacks that
    // colour (its index is one of the others), every entry is compared.
    int grid = std::min((b + 32) / 64, 3) * 64 + std::min((g + 16) / 32, 7) * 8 + std::min((r + 16) / 32, 7);
    int best = 0, best_distance = 1 << 30;
    auto consider = [&](int i) {
      int d = distance(i, r, g, b);
      if (d < best_distance || (d == best_distance && i < best)) best = i, best_distance = d;
    };
    if (grid >= 10 && grid <= 245) {
      consider(grid);
      for (int i = 0; i < 10; ++i) consider(i);
      for (int i = 246; i < 256; ++i) consider(i);
    } else {
      for (int i = 0; i < 256; ++i) consider(i);
    }
    cells[static_cast<size_t>(cell)] = static_cast<uint8_t>(best);
  }
  return cells;
}

const std::array<uint8_t, 32768>& Cells() {
  static const std::array<uint8_t, 32768> cells = BuildCells();
  return cells;
}

// The cells of the first pixels of a row of 24-bit pixels, many at a time
// where the processor allows; returns how many it did (the rest are left
// to the plain loop).
#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t CellsOfRowAvx2(const uint8_t* in, size_t width, uint32_t* keys) {
  // Eight pixels a step, four in each 128-bit half, spread to 32-bit lanes
  // of blue + 256 green + 65536 red.
  const __m256i spread = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  const __m256i blue = _mm256_set1_epi32(0x1F), green = _mm256_set1_epi32(0x3E0), red = _mm256_set1_epi32(0x7C00);
  size_t x = 0;
  // The last group of four reads 4 bytes beyond its pixels.
  for (; x + 10 <= width; x += 8) {
    const uint8_t* at = in + 3 * x;
    __m256i v = _mm256_shuffle_epi8(
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 12), reinterpret_cast<const __m128i*>(at)), spread);
    __m256i cell = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 3), blue),
                                   _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 6), green),
                                                   _mm256_and_si256(_mm256_srli_epi32(v, 9), red)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys + x), cell);
  }
  return x;
}
#endif

size_t CellsOfRow([[maybe_unused]] const uint8_t* in, [[maybe_unused]] size_t width, [[maybe_unused]] uint32_t* keys) {
#if defined(__x86_64__)
  if (Cpu().avx2) return CellsOfRowAvx2(in, width, keys);
#endif
  return 0;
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
    std::vector<uint32_t> keys(static_cast<size_t>(width));
    for (int32_t row = 0; row < height; ++row) {  // row 0 is the bottom row
      const uint8_t* in = pixel_row(row);
      char* to = bytes + out.stride * static_cast<size_t>(row);
      size_t x = CellsOfRow(in, static_cast<size_t>(width), keys.data());
      for (size_t k = 0; k < x; ++k) to[k] = static_cast<char>(cells[keys[k]]);
      for (in += 3 * x; x < static_cast<size_t>(width); ++x, in += 3) {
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

// Bytes of failed row comparisons the probing search may spend beyond two
// per position passed before it hands the rest to the linear search.
std::atomic<size_t> g_check_allowance{size_t{1} << 16};

// Polynomial hashes of windows of a fixed width: of every window along a
// run of bytes, in four interleaved runs so that their multiplications
// overlap.
class WindowHash {
 public:
  explicit WindowHash(size_t width) : width_(width) {
    uint64_t power = 1;
    for (size_t k = 0; k < width; ++k) power *= kBase;
    for (uint64_t x = 0; x < 256; ++x) leaving_[x] = (x + 1) * power;
  }

  uint64_t of(const uint8_t* at) const {
    uint64_t v = 0;
    for (size_t k = 0; k < width_; ++k) v = v * kBase + at[k] + 1;
    return v;
  }

  // out[i] = of(at + i) for i below `count`.
  void run(const uint8_t* at, size_t count, uint64_t* out) const {
    const size_t part = count / 4;
    if (part == 0) {
      for (size_t i = 0; i < count; ++i) out[i] = of(at + i);
      return;
    }
    uint64_t v[4];
    for (size_t r = 0; r < 4; ++r) out[r * part] = v[r] = of(at + r * part);
    for (size_t i = 1; i < part; ++i) {
      for (size_t r = 0; r < 4; ++r) out[r * part + i] = v[r] = roll(v[r], at + r * part + i);
    }
    for (size_t i = 4 * part; i < count; ++i) out[i] = v[3] = roll(v[3], at + i);
  }

 private:
  static constexpr uint64_t kBase = 0x9E3779B97F4A7C15ULL;  // odd, its bits mixed

  // The hash of the window at `at` from that of the window one byte before.
  uint64_t roll(uint64_t before, const uint8_t* at) const {
    return before * kBase - leaving_[at[-1]] + at[width_ - 1] + 1;
  }

  size_t width_;
  uint64_t leaving_[256];  // (x + 1) times kBase to the power width
};

// Finds the first position of the image string at which every row of the
// picture lies: row j at the position plus j image rows, each row wholly
// inside the string. Two ways, both giving that first position:
//  - probed(): a few picture bytes are compared at 64 positions a step and
//    only the positions where all of them agree are compared row by row.
//    Fast on real screens, but a screen and picture made to agree at the
//    probes and differ elsewhere (a flat screen, a flat picture) could make
//    every position a long comparison; when the comparisons cost more than
//    a few bytes a position, it stops and says where.
//  - linear(): a rolling hash of every window of the picture's width and,
//    for each column of the image string, a Knuth-Morris-Pratt scan for the
//    sequence of the picture's row hashes; a constant amount of work a
//    position whatever the screen, and rows compared only where all hashes
//    agree.
class StripMatcher {
 public:
  static constexpr size_t kNone = SIZE_MAX;
  static constexpr size_t kSwitch = SIZE_MAX - 1;

  StripMatcher(std::string_view haystack, size_t step, std::string_view picture, size_t picture_stride, size_t width,
               size_t height)
      : hay_(reinterpret_cast<const uint8_t*>(haystack.data())), n_(haystack.size()), g_(step), w_(width),
        h_(height) {
    for (size_t j = 0; j < h_; ++j) rows_.push_back(reinterpret_cast<const uint8_t*>(picture.data()) + picture_stride * j);
    const size_t span = g_ * (h_ - 1) + w_;
    end_ = n_ >= span ? n_ - span + 1 : 0;
    // The rows above the first, the least like the first row first: where
    // the screen repeats the first row (a flat background) they turn a
    // false position away at once.
    std::vector<std::pair<size_t, size_t>> unlike;  // bytes unlike the first row, row
    for (size_t j = 1; j < h_; ++j) {
      size_t count = 0;
      for (size_t k = 0; k < w_; ++k) count += rows_[j][k] != rows_[0][k];
      unlike.push_back({count, j});
    }
    std::stable_sort(unlike.begin(), unlike.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    order_.push_back(0);
    for (const auto& u : unlike) order_.push_back(u.second);
    // The probes: the first byte, the last byte, and the first byte of the
    // picture's rarest value (on a flat screen, the pixel that differs).
    size_t counts[256] = {};
    for (size_t j = 0; j < h_; ++j) {
      for (size_t k = 0; k < w_; ++k) ++counts[rows_[j][k]];
    }
    size_t rare_j = 0, rare_k = 0;
    for (size_t j = 0; j < h_; ++j) {
      for (size_t k = 0; k < w_; ++k) {
        if (counts[rows_[j][k]] < counts[rows_[rare_j][rare_k]]) rare_j = j, rare_k = k;
      }
    }
    probes_[0] = {0, rows_[0][0]};
    probes_[1] = {g_ * (h_ - 1) + w_ - 1, rows_[h_ - 1][w_ - 1]};
    probes_[2] = {g_ * rare_j + rare_k, rows_[rare_j][rare_k]};
  }

  // The first position, kNone, or kSwitch (the search goes on from
  // resume() by linear()).
  size_t probed(StopPoll& poll) const {
    const size_t allowance = g_check_allowance.load(std::memory_order_relaxed);
    size_t spent = 0;
    for (size_t p = 0; p < end_; p += 64) {
      if (poll(64)) return kNone;
      const size_t count = std::min<size_t>(64, end_ - p);
      for (uint64_t bits = probe(p, count); bits; bits &= bits - 1) {
        const size_t at = p + static_cast<size_t>(std::countr_zero(bits));
        size_t j = 0;
        while (j < h_ && std::memcmp(hay_ + at + g_ * order_[j], rows_[order_[j]], w_) == 0) ++j;
        if (j == h_) return at;
        spent += (j + 1) * w_;
        if (poll((j + 1) * w_)) return kNone;
        if (spent > 2 * p + allowance) {
          resume_ = at + 1;
          return kSwitch;
        }
      }
    }
    return kNone;
  }

  size_t resume() const { return resume_; }

  // The first position from `from` on, or kNone.
  size_t linear(size_t from, StopPoll& poll) const {
    if (from >= end_) return kNone;
    const WindowHash hash(w_);
    std::vector<uint64_t> wanted(h_);
    for (size_t j = 0; j < h_; ++j) wanted[j] = hash.of(rows_[j]);
    // How far a partial match of the row hashes falls back on a mismatch.
    std::vector<uint32_t> fallback(h_, 0);
    for (size_t j = 1, k = 0; j < h_; ++j) {
      while (k > 0 && wanted[j] != wanted[k]) k = fallback[k - 1];
      if (wanted[j] == wanted[k]) ++k;
      fallback[j] = static_cast<uint32_t>(k);
    }
    // Rows of the picture matched so far, column by column, from the image
    // row of `from` on (positions before `from` in it have been turned away).
    std::vector<uint32_t> matched(g_, 0);
    std::vector<uint64_t> hashes(g_);
    const size_t last_q = end_ - 1 + g_ * (h_ - 1);  // the last window that can end a match
    for (size_t row = from / g_ * g_; row <= last_q; row += g_) {
      const size_t count = std::min(g_, last_q - row + 1);
      if (poll(count)) return kNone;
      hash.run(hay_ + row, count, hashes.data());
      for (size_t c = 0; c < count; ++c) {
        const uint64_t v = hashes[c];
        size_t k = matched[c];
        if (k == 0 && v != wanted[0]) continue;  // most windows of most screens
        if (k == h_) k = fallback[k - 1];
        while (k > 0 && wanted[k] != v) k = fallback[k - 1];
        if (wanted[k] == v) ++k;
        matched[c] = static_cast<uint32_t>(k);
        if (k == h_) {
          const size_t at = row + c - g_ * (h_ - 1);
          if (at >= from && rowsMatch(at)) return at;
        }
      }
    }
    return kNone;
  }

 private:
  struct Probe {
    size_t offset;
    uint8_t value;
  };

  bool rowsMatch(size_t at) const {
    for (size_t j : order_) {
      if (std::memcmp(hay_ + at + g_ * j, rows_[j], w_) != 0) return false;
    }
    return true;
  }

  // Bit i for position p + i where every probe agrees, for `count` (at most
  // 64) positions.
  uint64_t probe(size_t p, size_t count) const {
#if defined(__x86_64__)
    if (count == 64) {
      uint64_t all = ~uint64_t{0};
      for (const Probe& probe : probes_) {
        const __m128i value = _mm_set1_epi8(static_cast<char>(probe.value));
        const auto* at = reinterpret_cast<const __m128i*>(hay_ + p + probe.offset);
        uint64_t bits = 0;
        for (int part = 0; part < 4; ++part) {
          const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(at + part), value);
          bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(equal))} << (16 * part);
        }
        all &= bits;
        if (!all) break;
      }
      return all;
    }
#endif
    uint64_t all = 0;
    for (size_t i = 0; i < count; ++i) {
      bool agree = true;
      for (const Probe& probe : probes_) agree = agree && hay_[p + i + probe.offset] == probe.value;
      all |= uint64_t{agree} << i;
    }
    return all;
  }

  const uint8_t* hay_;
  size_t n_, g_, w_, h_;
  size_t end_ = 0;  // positions from 0 to end_ - 1 leave room for every row
  std::vector<const uint8_t*> rows_;
  std::vector<size_t> order_;
  Probe probes_[3];
  mutable size_t resume_ = 0;
};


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
  StopPoll poll(stop);
  const StripMatcher matcher(image.bytes, image.stride, picture.bytes, picture.stride, static_cast<size_t>(picture.width),
                             static_cast<size_t>(picture.height));
  size_t at = matcher.probed(poll);
  if (at == StripMatcher::kSwitch) at = matcher.linear(matcher.resume(), poll);
  if (at == StripMatcher::kNone || poll.stopped()) return {};
  const size_t g = image.stride;
  int64_t left = static_cast<int64_t>(at % g);
  int64_t bottom = image.height - 1 - static_cast<int64_t>(at / g);
  return {static_cast<int32_t>(left + picture.width / 2), static_cast<int32_t>(bottom - picture.height / 2)};
}

void LimitRowStripChecks(size_t bytes) { g_check_allowance.store(bytes, std::memory_order_relaxed); }

}  // namespace quillon::vision
