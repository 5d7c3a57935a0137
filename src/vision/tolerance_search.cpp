#include "vision/tolerance_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/cpu_features.h"
#include "vision/bmp.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillon::vision {
namespace {

struct Colour {
  uint8_t b, g, r;
  bool operator==(const Colour&) const = default;
};

Colour ColourAt(const uint8_t* p) { return {p[0], p[1], p[2]}; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The pixel test: tolerant channels within their tolerance; the others
// equal at similarity 100, or together within a budget of squared
// differences below it.
class PixelTest {
 public:
  PixelTest(std::string_view delta, int32_t similarity) {
    auto pair = [&](size_t i) {
      int high = i < delta.size() ? HexDigit(delta[i]) : 0;
      int low = i + 1 < delta.size() ? HexDigit(delta[i + 1]) : 0;
      return high * 16 + low;
    };
    tolerance_[2] = pair(0), tolerance_[1] = pair(2), tolerance_[0] = pair(4);  // red, green, blue
    exact_ = similarity >= 100;
    int zero = 0;
    for (int t : tolerance_) zero += t == 0;
    static const int64_t kScale[4] = {0, 255, 360, 441};
    if (!exact_ && zero > 0) {
      int64_t n = (100 - int64_t{similarity}) * kScale[zero];
      budget_ = (n * n + 9999) / 10000;  // rounded up
    }
    // The widest difference a single channel can have and still pass: the
    // quick test of many candidates at once uses it.
    for (int c = 0; c < 3; ++c) {
      int64_t widest = tolerance_[c] > 0 ? tolerance_[c] : exact_ ? 0 : static_cast<int64_t>(std::sqrt(double(budget_)));
      while (!exact_ && tolerance_[c] == 0 && (widest + 1) * (widest + 1) <= budget_) ++widest;
      widest_[c] = static_cast<uint8_t>(std::min<int64_t>(widest, 255));
    }
  }

  bool operator()(Colour p, const uint8_t* q) const {
    const uint8_t pc[3] = {p.b, p.g, p.r};
    int64_t squares = 0;
    for (int c = 0; c < 3; ++c) {
      int d = pc[c] - q[c];
      if (tolerance_[c] > 0) {
        if (std::abs(d) > tolerance_[c]) return false;
      } else if (exact_) {
        if (d != 0) return false;
      } else {
        squares += int64_t{d} * d;
      }
    }
    return squares <= budget_;
  }

  const uint8_t* widest() const { return widest_; }

 private:
  int tolerance_[3] = {0, 0, 0};  // blue, green, red
  bool exact_ = true;
  int64_t budget_ = 0;
  uint8_t widest_[3] = {0, 0, 0};
};

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<Colour> pixels;  // rows from the top
  Colour at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

struct Sample {
  int32_t dx, dy;
  Colour colour;
};

// Bits 0, 3, 6 ... 45 of a value, packed into bits 0 to 15.
inline uint64_t EveryThirdBit(uint64_t x) {
  x &= 0x1249249249249249ULL;
  x = (x ^ (x >> 2)) & 0x10C30C30C30C30C3ULL;
  x = (x ^ (x >> 4)) & 0x100F00F00F00F00FULL;
  x = (x ^ (x >> 8)) & 0x001F0000FF0000FFULL;
  x = (x ^ (x >> 16)) & 0x001F00000000FFFFULL;
  x = (x ^ (x >> 32)) & 0x00000000001FFFFFULL;
  return x;
}

// The colour and the widths of a quick test, repeated with the period of
// three bytes over 48 bytes (16 pixels), ready for vector compares.
// The same four times over in 32-bit lanes of blue, green, red and 0.
struct Patterns {
  alignas(16) uint8_t colour[48];
  alignas(16) uint8_t width[48];
  alignas(16) uint8_t colour_lanes[16];
  alignas(16) uint8_t width_lanes[16];
  bool exact;
  Patterns(Colour c, const uint8_t* widest) {
    for (int k = 0; k < 48; ++k) {
      colour[k] = k % 3 == 0 ? c.b : k % 3 == 1 ? c.g : c.r;
      width[k] = widest[k % 3];
    }
    for (int k = 0; k < 16; ++k) {
      colour_lanes[k] = k % 4 == 3 ? 0 : colour[k % 4];
      width_lanes[k] = k % 4 == 3 ? 0 : width[k % 4];
    }
    exact = widest[0] == 0 && widest[1] == 0 && widest[2] == 0;
  }
};

#if defined(__x86_64__)
// A pixel passes when its three bytes do: of the byte results in `mask`,
// keeps bit 3j for pixel j when bits 3j to 3j + 2 are all set.
inline uint64_t PixelsOf48(uint64_t mask) {
  uint64_t pass = mask & (mask >> 1) & (mask >> 2) & 0x249249249249ULL;
  return pass ? EveryThirdBit(pass) : 0;
}

// 16 pixels (48 bytes) a step, with SSE2 alone.
size_t QuickTestSse2(const uint8_t* row, size_t count, const Patterns& t, uint64_t* bits) {
  __m128i p[3], w[3];
  for (int k = 0; k < 3; ++k) {
    p[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.colour + 16 * k));
    w[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.width + 16 * k));
  }
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    uint64_t mask = 0;
    for (int k = 0; k < 3; ++k) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 3 + 16 * static_cast<size_t>(k)));
      __m128i diff = _mm_or_si128(_mm_subs_epu8(v, p[k]), _mm_subs_epu8(p[k], v));
      __m128i ok = _mm_cmpeq_epi8(_mm_subs_epu8(diff, w[k]), zero);
      mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(ok))) << (16 * k);
    }
    bits[i / 64] |= PixelsOf48(mask) << (i % 64);
  }
  return i;
}

// Four pixels from `at` spread to four 32-bit lanes (blue, green, red, 0),
// each lane all ones when its pixel passes. 16 bytes are read for 12.
template <bool kExact>
__attribute__((target("ssse3"))) inline __m128i Lanes(const uint8_t* at, __m128i spread, __m128i colour,
                                                      __m128i width) {
  __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), spread);
  if constexpr (kExact) {
    return _mm_cmpeq_epi32(v, colour);
  } else {
    __m128i diff = _mm_or_si128(_mm_subs_epu8(v, colour), _mm_subs_epu8(colour, v));
    return _mm_cmpeq_epi32(_mm_subs_epu8(diff, width), _mm_setzero_si128());
  }
}

// 16 pixels a step: each group of four pixels is spread to four 32-bit
// lanes (blue, green, red, 0), tested lane by lane, and the sixteen lane
// results are packed into one mask of pixels.
template <bool kExact>
__attribute__((target("ssse3"))) size_t QuickTestSsse3(const uint8_t* row, size_t count, size_t readable,
                                                       const Patterns& t, uint64_t* bits) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i colour = _mm_load_si128(reinterpret_cast<const __m128i*>(t.colour_lanes));
  const __m128i width = _mm_load_si128(reinterpret_cast<const __m128i*>(t.width_lanes));
  size_t i = 0;
  // Reading 16 bytes at the last group of four pixels needs 4 bytes beyond
  // them: one pixel more must be readable.
  for (; i + 16 <= count && i + 17 <= readable; i += 16) {
    const uint8_t* at = row + i * 3;
    __m128i a = _mm_packs_epi32(Lanes<kExact>(at, spread, colour, width), Lanes<kExact>(at + 12, spread, colour, width));
    __m128i b = _mm_packs_epi32(Lanes<kExact>(at + 24, spread, colour, width), Lanes<kExact>(at + 36, spread, colour, width));
    uint32_t found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    if (found) bits[i / 64] |= uint64_t{found} << (i % 64);
  }
  return i;
}

template <bool kExact>
__attribute__((target("avx2"))) inline __m256i LanesAvx2(const uint8_t* at, __m256i spread, __m256i colour,
                                                         __m256i width) {
  __m256i v = _mm256_shuffle_epi8(
      _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 12), reinterpret_cast<const __m128i*>(at)), spread);
  if constexpr (kExact) {
    return _mm256_cmpeq_epi32(v, colour);
  } else {
    __m256i diff = _mm256_or_si256(_mm256_subs_epu8(v, colour), _mm256_subs_epu8(colour, v));
    return _mm256_cmpeq_epi32(_mm256_subs_epu8(diff, width), _mm256_setzero_si256());
  }
}

// The same 32 pixels a step: eight pixels in two groups of four, one in
// each 128-bit half.
template <bool kExact>
__attribute__((target("avx2"))) size_t QuickTestAvx2(const uint8_t* row, size_t count, size_t readable,
                                                     const Patterns& t, uint64_t* bits) {
  const __m256i spread = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  const __m256i colour = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.colour_lanes)));
  const __m256i width = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.width_lanes)));
  // Packing works within halves: the groups of four pixels come out in the
  // order 0, 2, 4, 6, 1, 3, 5, 7 and are put back in order.
  const __m256i in_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t i = 0;
  // The last group reads 4 bytes beyond its pixels, as above.
  for (; i + 32 <= count && i + 34 <= readable; i += 32) {
    const uint8_t* at = row + i * 3;
    __m256i a = _mm256_packs_epi32(LanesAvx2<kExact>(at, spread, colour, width),
                                   LanesAvx2<kExact>(at + 24, spread, colour, width));
    __m256i b = _mm256_packs_epi32(LanesAvx2<kExact>(at + 48, spread, colour, width),
                                   LanesAvx2<kExact>(at + 72, spread, colour, width));
    __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(a, b), in_order);
    uint32_t found = static_cast<uint32_t>(_mm256_movemask_epi8(packed));
    if (found) bits[i / 64] |= uint64_t{found} << (i % 64);
  }
  return i;
}
#endif

// Marks, for `count` candidates whose pixels start at `row`, those whose
// pixel is within `widest` of the colour on every channel: bit i of `bits`
// for candidate i. A quick test that lets through every pixel the exact
// test would pass (and some it would not), many pixels at a time.
// `bits` holds (count + 63) / 64 words; `readable` pixels (at least
// `count`) lie at `row`.
void QuickTest(const uint8_t* row, size_t count, size_t readable, const Patterns& t, const uint8_t* widest,
               Colour colour, uint64_t* bits) {
  std::fill(bits, bits + (count + 63) / 64, 0);
  size_t i = 0;
#if defined(__x86_64__)
  if (Cpu().avx2) {
    i = t.exact ? QuickTestAvx2<true>(row, count, readable, t, bits) : QuickTestAvx2<false>(row, count, readable, t, bits);
  } else if (Cpu().ssse3) {
    i = t.exact ? QuickTestSsse3<true>(row, count, readable, t, bits)
                : QuickTestSsse3<false>(row, count, readable, t, bits);
  } else {
    i = QuickTestSse2(row, count, t, bits);
  }
#endif
  for (; i < count; ++i) {
    const uint8_t* q = row + i * 3;
    if (std::abs(q[0] - colour.b) <= widest[0] && std::abs(q[1] - colour.g) <= widest[1] &&
        std::abs(q[2] - colour.r) <= widest[2]) {
      bits[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
}

}  // namespace

ToleranceResult TolerancePixelSearch(std::string_view image_bytes, std::string_view picture_bytes, uint32_t left,
                                     uint32_t top, uint32_t right, uint32_t bottom, std::string_view delta,
                                     int32_t similarity, int32_t direction, const StopCheck& stop) {
  ToleranceResult not_found{0, {}};
  if (image_bytes.empty() || picture_bytes.empty() || delta.empty()) return not_found;
  if (image_bytes.substr(0, 2) != "BM" || picture_bytes.substr(0, 2) != "BM") return not_found;

  // Both are read as 24-bit, bottom-up images; a capture that is one
  // already is searched where it lies.
  std::optional<BmpLayout> image = ReadBmpLayout(image_bytes);
  BmpImage converted;
  if (!image || image->bits != 24 || !image->bottom_up) {
    converted = ToBmp24(image_bytes);
    image_bytes = converted;
    image = ReadBmpLayout(image_bytes);
  }
  RgbImage decoded_picture = DecodeBmp(picture_bytes);
  if (!image || decoded_picture.empty()) return not_found;
  Picture picture{decoded_picture.width, decoded_picture.height, {}};
  picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) picture.pixels.push_back(ColourAt(decoded_picture.at(x, y)));
  }

  const uint32_t W = static_cast<uint32_t>(image->width), H = static_cast<uint32_t>(image->height);
  const uint32_t w = static_cast<uint32_t>(picture.width), h = static_cast<uint32_t>(picture.height);
  if (h > H || w > W) return {-1, {}};
  if (left >= W) left = W - 1;
  if (top >= H) top = H - 1;
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  if (right >= W) right = W - 1;
  if (bottom >= H) bottom = H - 1;
  if (uint64_t{left} + w - 1 > right || uint64_t{top} + h - 1 > bottom) return {-1, {}};
  right -= w - 1;
  bottom -= h - 1;
  if (similarity > 100) similarity = 100;
  // Far below 0 every difference passes already; the clamp keeps the
  // arithmetic in range without changing a result.
  if (similarity < -1000) similarity = -1000;
  const PixelTest test(delta, similarity);

  // The anchor, and the pixels every candidate must match, in order.
  Colour corner = picture.at(0, 0);
  bool transparent = picture.at(static_cast<int32_t>(w) - 1, 0) == corner &&
                     picture.at(0, static_cast<int32_t>(h) - 1) == corner &&
                     picture.at(static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1) == corner;
  std::vector<Sample> samples;
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      Colour c = picture.at(x, y);
      if (!transparent || !(c == corner)) samples.push_back({x, y, c});
    }
  }
  // A picture of nothing but its transparent colour matches anywhere.
  Sample anchor = samples.empty() ? Sample{0, 0, corner} : samples.front();
  // A second pixel of another colour turns most false candidates away at
  // once, without changing which candidate matches first.
  const Sample* second = nullptr;
  for (const Sample& s : samples) {
    if (!(s.colour == anchor.colour)) {
      second = &s;
      break;
    }
  }

  const auto* data = reinterpret_cast<const uint8_t*>(image_bytes.data()) + image->data_offset;
  auto pixel = [&](uint32_t x, uint32_t y) {
    return data + static_cast<size_t>(H - 1 - y) * image->stride + static_cast<size_t>(x) * 3;
  };
  auto matches = [&](uint32_t x, uint32_t y) {
    if (second && !test(second->colour, pixel(x + second->dx, y + second->dy))) return false;
    for (const Sample& s : samples) {
      if (!test(s.colour, pixel(x + s.dx, y + s.dy))) return false;
    }
    return true;
  };

  const bool upwards = direction == 1 || direction >= 3;
  const bool leftwards = direction == 2 || direction >= 3;
  if (samples.empty()) return {1, {static_cast<int32_t>(leftwards ? right : left), static_cast<int32_t>(upwards ? bottom : top)}};
  const size_t count = right - left + 1;
  std::vector<uint64_t> bits((count + 63) / 64);
  const Patterns anchor_patterns(anchor.colour, test.widest());
  const Patterns second_patterns(second ? second->colour : anchor.colour, test.widest());
  StopPoll poll(stop);
  for (uint32_t step = 0; step <= bottom - top; ++step) {
    if (poll(count)) return not_found;
    uint32_t y = upwards ? bottom - step : top + step;
    QuickTest(pixel(left + anchor.dx, y + anchor.dy), count, count, anchor_patterns, test.widest(), anchor.colour,
              bits.data());
    // The second pixel only where the anchor let some candidate through.
    for (size_t k = 0; second && k < bits.size(); ++k) {
      if (!bits[k]) continue;
      uint64_t word = 0;
      QuickTest(pixel(left + second->dx + static_cast<uint32_t>(64 * k), y + second->dy), std::min<size_t>(64, count - 64 * k),
                count - 64 * k, second_patterns, test.widest(), second->colour, &word);
      bits[k] &= word;
    }
    for (size_t n = 0; n < bits.size(); ++n) {
      size_t word = leftwards ? bits.size() - 1 - n : n;
      uint64_t set = bits[word];
      while (set) {
        int bit = leftwards ? 63 - __builtin_clzll(set) : __builtin_ctzll(set);
        set &= ~(uint64_t{1} << bit);
        uint32_t x = left + static_cast<uint32_t>(word * 64 + static_cast<size_t>(bit));
        if (poll(samples.size())) return not_found;
        if (test(anchor.colour, pixel(x + anchor.dx, y + anchor.dy)) && matches(x, y)) {
          return {1, {static_cast<int32_t>(x), static_cast<int32_t>(y)}};
        }
      }
    }
  }
  return not_found;
}

}  // namespace quillon::vision
