#include "vision/colour_scan.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "core/cpu_features.h"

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
__attribute__((target("ssse3"))) size_t Scan16(const uint8_t* pixels, size_t begin, size_t count,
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
  size_t i = begin;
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
    if (done(i, static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(any))))) return i;
  }
  return i;
}

// The same 32 pixels a step: two groups of 16, one in each 128-bit lane,
// so the lane-bound shuffles take them apart as above.
template <typename Done>
__attribute__((target("avx2"))) size_t Scan32(const uint8_t* pixels, size_t begin, size_t count,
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
  size_t i = begin;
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
    if (done(i, static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(any))))) return i;
  }
  return i;
}

// Where the bytes of each channel of 64 pixels (192 bytes, in three 64-byte
// parts) come from: byte permutes over the first two parts, and over the
// third for the pixels whose byte lies there.
struct Permutes {
  alignas(64) uint8_t index[3][64];
  uint64_t from_third[3] = {0, 0, 0};
  Permutes() {
    for (int channel = 0; channel < 3; ++channel) {
      for (int pixel = 0; pixel < 64; ++pixel) {
        int source = 3 * pixel + channel;
        index[channel][pixel] = static_cast<uint8_t>(source & 127);
        if (source >= 128) from_third[channel] |= uint64_t{1} << pixel;
      }
    }
  }
};
const Permutes kPermutes;

#define QUILLON_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The test of 64 pixels (192 bytes in three parts) against the ranges where
// the processor has byte permutes over 64 bytes (AVX-512 VBMI): two
// permutes a channel, then a pixel is in a range when its three channels
// compare within it.
struct Test64 {
  __m512i low[kMaxVectorRanges][3], high[kMaxVectorRanges][3], index[3];
  size_t ranges;

  QUILLON_AVX512 explicit Test64(std::span<const ColourRange> colours) : ranges(colours.size()) {
    for (size_t r = 0; r < ranges; ++r) {
      for (int c = 0; c < 3; ++c) {
        low[r][c] = _mm512_set1_epi8(static_cast<char>(colours[r].low[c]));
        high[r][c] = _mm512_set1_epi8(static_cast<char>(colours[r].high[c]));
      }
    }
    for (int c = 0; c < 3; ++c) index[c] = _mm512_load_si512(kPermutes.index[c]);
  }

  QUILLON_AVX512 uint64_t operator()(__m512i a, __m512i b, __m512i third) const {
    __m512i channel[3];
    for (int c = 0; c < 3; ++c) {
      channel[c] = _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(a, index[c], b), kPermutes.from_third[c],
                                                index[c], third);
    }
    uint64_t any = 0;
    for (size_t r = 0; r < ranges; ++r) {
      __mmask64 in = _mm512_cmpge_epu8_mask(channel[0], low[r][0]);
      in = _mm512_mask_cmple_epu8_mask(in, channel[0], high[r][0]);
      in = _mm512_mask_cmpge_epu8_mask(in, channel[1], low[r][1]);
      in = _mm512_mask_cmple_epu8_mask(in, channel[1], high[r][1]);
      in = _mm512_mask_cmpge_epu8_mask(in, channel[2], low[r][2]);
      in = _mm512_mask_cmple_epu8_mask(in, channel[2], high[r][2]);
      any |= in;
    }
    return any;
  }

  // The bytes from `from` of the `bytes` there are, as one part; the load
  // stops at the last byte.
  QUILLON_AVX512 static __m512i Part(const uint8_t* at, size_t bytes, size_t from) {
    size_t n = bytes > from ? std::min<size_t>(64, bytes - from) : 0;
    __mmask64 load = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    return _mm512_maskz_loadu_epi8(load, at + from);
  }
};

template <typename Done>
QUILLON_AVX512 size_t Scan64(const uint8_t* pixels, size_t begin, size_t count, std::span<const ColourRange> ranges,
                             Done&& done) {
  const Test64 test(ranges);
  size_t i = begin;
  for (; i + 64 <= count; i += 64) {
    const uint8_t* at = pixels + i * 3;
    if (done(i, test(_mm512_loadu_si512(at), _mm512_loadu_si512(at + 64), _mm512_loadu_si512(at + 128)))) return i;
  }
  if (i < count) {
    // The last pixels, fewer than a step.
    const uint8_t* at = pixels + i * 3;
    size_t bytes = (count - i) * 3;
    uint64_t last = (uint64_t{1} << (count - i)) - 1;
    if (done(i, test(Test64::Part(at, bytes, 0), Test64::Part(at, bytes, 64), Test64::Part(at, bytes, 128)) & last)) {
      return i;
    }
    i = count;
  }
  return i;
}

#undef QUILLON_AVX512

#endif

std::atomic<int> g_widest_step{64};

// Runs `done`(first pixel, mask of the step's pixels) over the pixels many
// at a time, as far as the processor allows, the widest steps first;
// returns where it stopped (where `done` said so, or where fewer pixels are
// left than the narrowest step takes).
template <typename Done>
size_t ScanVector([[maybe_unused]] const uint8_t* pixels, [[maybe_unused]] size_t count,
                  [[maybe_unused]] std::span<const ColourRange> ranges, [[maybe_unused]] Done&& done) {
  size_t i = 0;
#if defined(__x86_64__)
  if (ranges.empty() || ranges.size() > kMaxVectorRanges) return 0;
  bool stopped = false;
  auto step = [&](size_t first, uint64_t mask) { return stopped = done(first, mask); };
  const int widest = g_widest_step.load(std::memory_order_relaxed);
  if (widest >= 64 && Cpu().avx512_vbmi) {
    i = Scan64(pixels, i, count, ranges, step);
    if (stopped) return i;
  }
  if (widest >= 32 && Cpu().avx2) return Scan32(pixels, i, count, ranges, step);
  if (widest >= 16 && Cpu().ssse3) return Scan16(pixels, i, count, ranges, step);
#endif
  return i;
}

}  // namespace

void LimitScanStep(int pixels) { g_widest_step.store(pixels, std::memory_order_relaxed); }

int ScanStepLimit() { return g_widest_step.load(std::memory_order_relaxed); }

void MarkInRanges(const uint8_t* pixels, size_t count, std::span<const ColourRange> ranges, uint64_t* bits) {
  if (count == 0) return;
  std::memset(bits, 0, (count + 63) / 64 * sizeof(uint64_t));
  // Steps of 16, 32 and 64 pixels never straddle a word.
  size_t i = ScanVector(pixels, count, ranges, [bits](size_t first, uint64_t mask) {
    if (mask) bits[first / 64] |= mask << (first % 64);
    return false;
  });
  for (; i < count; ++i) {
    if (InRanges(pixels + i * 3, ranges)) bits[i / 64] |= uint64_t{1} << (i % 64);
  }
}

size_t FirstInRanges(const uint8_t* pixels, size_t count, std::span<const ColourRange> ranges) {
  uint64_t found = 0;
  size_t i = ScanVector(pixels, count, ranges, [&found](size_t, uint64_t mask) {
    found = mask;
    return mask != 0;
  });
  if (found) return i + static_cast<size_t>(std::countr_zero(found));
  for (; i < count; ++i) {
    if (InRanges(pixels + i * 3, ranges)) return i;
  }
  return count;
}

}  // namespace quillon::vision
