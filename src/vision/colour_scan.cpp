#include "vision/colour_scan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillon::vision {

PixelRows RowsOf(const RgbImage& image) {
  if (image.empty()) return {};
  return {image.pixels.data(), static_cast<ptrdiff_t>(image.width) * 3, image.width, image.height};
}

CapturePixels::CapturePixels(BmpImage bmp) : bmp_(std::move(bmp)) {
  std::optional<BmpLayout> layout = ReadBmpLayout(bmp_);
  if (layout && layout->bits != 24) {
    bmp_ = ToBmp24(bmp_);
    layout = ReadBmpLayout(bmp_);
  }
  if (!layout || layout->bits != 24) return;
  const auto* data = reinterpret_cast<const uint8_t*>(bmp_.data()) + layout->data_offset;
  auto stride = static_cast<ptrdiff_t>(layout->stride);
  if (layout->bottom_up) {
    rows_ = {data + stride * (layout->height - 1), -stride, layout->width, layout->height};
  } else {
    rows_ = {data, stride, layout->width, layout->height};
  }
}

bool InRanges(const uint8_t* pixel, std::span<const ColourRange> ranges) {
  for (const ColourRange& range : ranges) {
    if (range.contains(pixel)) return true;
  }
  return false;
}

namespace {

#if defined(__x86_64__)

// 16 pixels (48 bytes, in three 16-byte parts) are taken apart into their
// blue, green and red bytes with byte shuffles: for each channel and part,
// the shuffle that moves that part's bytes of the channel to their pixel's
// place (and zeroes the rest).
struct Shuffles {
  alignas(16) int8_t mask[3][3][16];  // [channel][part][byte]
  Shuffles() {
    for (int channel = 0; channel < 3; ++channel) {
      for (int part = 0; part < 3; ++part) {
        for (int pixel = 0; pixel < 16; ++pixel) {
          int source = 3 * pixel + channel - 16 * part;
          mask[channel][part][pixel] = source >= 0 && source < 16 ? static_cast<int8_t>(source) : int8_t{-128};
        }
      }
    }
  }
};
const Shuffles kShuffles;

// Up to this many ranges have their bounds kept in registers; longer
// descriptions are rare and take the plain loop.
constexpr size_t kMaxVectorRanges = 8;

// 16 pixels a step: three shuffles and two ORs a channel, then for each
// range a pixel is in when clamping each channel into the range leaves it
// as it was.
template <typename Done>
__attribute__((target("ssse3"))) size_t Scan16(const uint8_t* pixels, size_t count,
                                               std::span<const ColourRange> ranges, Done&& done) {
  __m128i low[kMaxVectorRanges][3], high[kMaxVectorRanges][3];
  for (size_t r = 0; r < ranges.size(); ++r) {
    for (int c = 0; c < 3; ++c) {
      low[r][c] = _mm_set1_epi8(static_cast<char>(ranges[r].low[c]));
      high[r][c] = _mm_set1_epi8(static_cast<char>(ranges[r].high[c]));
    }
  }
  __m128i shuffle[3][3];
  for (int c = 0; c < 3; ++c) {
    for (int p = 0; p < 3; ++p) shuffle[c][p] = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.mask[c][p]));
  }
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint8_t* at = pixels + i * 3;
    __m128i part[3];
    for (int p = 0; p < 3; ++p) part[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * p));
    __m128i channel[3];
    for (int c = 0; c < 3; ++c) {
      channel[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(part[0], shuffle[c][0]), _mm_shuffle_epi8(part[1], shuffle[c][1])),
                                _mm_shuffle_epi8(part[2], shuffle[c][2]));
    }
    __m128i any = _mm_setzero_si128();
    for (size_t r = 0; r < ranges.size(); ++r) {
      __m128i in = _mm_set1_epi8(-1);
      for (int c = 0; c < 3; ++c) {
        __m128i clamped = _mm_min_epu8(_mm_max_epu8(channel[c], low[r][c]), high[r][c]);
        in = _mm_and_si128(in, _mm_cmpeq_epi8(clamped, channel[c]));
      }
      any = _mm_or_si128(any, in);
    }
    if (done(i, static_cast<uint32_t>(_mm_movemask_epi8(any)), 16)) return i;
  }
  return i;
}

// The same 32 pixels a step: two groups of 16, one in each 128-bit lane,
// so the lane-bound shuffles take them apart as above.
template <typename Done>
__attribute__((target("avx2"))) size_t Scan32(const uint8_t* pixels, size_t count,
                                              std::span<const ColourRange> ranges, Done&& done) {
  __m256i low[kMaxVectorRanges][3], high[kMaxVectorRanges][3];
  for (size_t r = 0; r < ranges.size(); ++r) {
    for (int c = 0; c < 3; ++c) {
      low[r][c] = _mm256_set1_epi8(static_cast<char>(ranges[r].low[c]));
      high[r][c] = _mm256_set1_epi8(static_cast<char>(ranges[r].high[c]));
    }
  }
  __m256i shuffle[3][3];
  for (int c = 0; c < 3; ++c) {
    for (int p = 0; p < 3; ++p) {
      shuffle[c][p] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.mask[c][p])));
    }
  }
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const uint8_t* at = pixels + i * 3;
    __m256i part[3];
    for (int p = 0; p < 3; ++p) {
      part[p] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 48 + 16 * p),
                                    reinterpret_cast<const __m128i*>(at + 16 * p));
    }
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) {
      channel[c] = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(part[0], shuffle[c][0]), _mm256_shuffle_epi8(part[1], shuffle[c][1])),
          _mm256_shuffle_epi8(part[2], shuffle[c][2]));
    }
    __m256i any = _mm256_setzero_si256();
    for (size_t r = 0; r < ranges.size(); ++r) {
      __m256i in = _mm256_set1_epi8(-1);
      for (int c = 0; c < 3; ++c) {
        __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(channel[c], low[r][c]), high[r][c]);
        in = _mm256_and_si256(in, _mm256_cmpeq_epi8(clamped, channel[c]));
      }
      any = _mm256_or_si256(any, in);
    }
    if (done(i, static_cast<uint32_t>(_mm256_movemask_epi8(any)), 32)) return i;
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

#endif

// Runs `done`(first pixel, mask, pixels in the mask) over the pixels many
// at a time, as far as the processor allows; returns where it stopped
// (where `done` said so, or where fewer pixels are left than a step takes).
template <typename Done>
size_t ScanVector([[maybe_unused]] const uint8_t* pixels, [[maybe_unused]] size_t count,
                  [[maybe_unused]] std::span<const ColourRange> ranges, [[maybe_unused]] Done&& done) {
#if defined(__x86_64__)
  if (ranges.empty() || ranges.size() > kMaxVectorRanges) return 0;
  if (HasAvx2()) return Scan32(pixels, count, ranges, done);
  if (HasSsse3()) return Scan16(pixels, count, ranges, done);
#endif
  return 0;
}

}  // namespace

void MarkInRanges(const uint8_t* pixels, size_t count, std::span<const ColourRange> ranges, uint64_t* bits) {
  std::memset(bits, 0, (count + 63) / 64 * sizeof(uint64_t));
  // Steps of 16 and 32 pixels never straddle a word.
  size_t i = ScanVector(pixels, count, ranges, [bits](size_t first, uint32_t mask, int) {
    if (mask) bits[first / 64] |= uint64_t{mask} << (first % 64);
    return false;
  });
  for (; i < count; ++i) {
    if (InRanges(pixels + i * 3, ranges)) bits[i / 64] |= uint64_t{1} << (i % 64);
  }
}

size_t FirstInRanges(const uint8_t* pixels, size_t count, std::span<const ColourRange> ranges) {
  uint32_t found = 0;
  size_t i = ScanVector(pixels, count, ranges, [&found](size_t, uint32_t mask, int) {
    found = mask;
    return mask != 0;
  });
  if (found) return i + static_cast<size_t>(__builtin_ctz(found));
  for (; i < count; ++i) {
    if (InRanges(pixels + i * 3, ranges)) return i;
  }
  return count;
}

}  // namespace quillon::vision
