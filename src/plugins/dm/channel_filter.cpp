#include "plugins/dm/channel_filter.h"

#include <algorithm>
#include <array>

#include "core/cpu_features.h"
#include "vision/colour_scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillon::plugins {
namespace {

// The places of one step from `at` (its place 0): bit k set for place k
// when fewer than `budget` of the samples fail there. A step ends as soon
// as every place has spent its budget, which far from the picture comes
// soon after the first `budget` samples.
using StepTest = uint64_t (*)(const uint8_t* at, std::span<const ChannelSample> samples, uint32_t budget);

uint8_t Byte(uint32_t spread) { return static_cast<uint8_t>(spread); }

uint64_t TestOne(const uint8_t* at, std::span<const ChannelSample> samples, uint32_t budget) {
  for (const ChannelSample& s : samples) {
    if (static_cast<uint8_t>(at[s.offset] - Byte(s.low)) > Byte(s.width) && --budget == 0) return 0;
  }
  return 1;
}

#if defined(__x86_64__)

// The vector steps count failures in bytes over a run of samples, then take
// them from 16-bit budgets: a run is as long as no place can have spent its
// budget yet (at most 255, what a byte holds), then 16 at a time.
size_t RunLength(size_t done, size_t total, uint32_t budget) {
  size_t run = done < budget ? std::min<size_t>(255, budget - done) : 16;
  return std::min(run, total - done);
}

__attribute__((target("sse2"))) uint64_t Test16(const uint8_t* at, std::span<const ChannelSample> samples,
                                               uint32_t budget) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left_low = _mm_set1_epi16(static_cast<int16_t>(budget)), left_high = left_low;
  for (size_t done = 0; done < samples.size();) {
    size_t run = RunLength(done, samples.size(), budget);
    __m128i matched = zero;
    for (const ChannelSample& s : samples.subspan(done, run)) {
      __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + s.offset));
      __m128i width = _mm_set1_epi32(static_cast<int32_t>(s.width));
      __m128i from_low = _mm_sub_epi8(value, _mm_set1_epi32(static_cast<int32_t>(s.low)));
      matched = _mm_sub_epi8(matched, _mm_cmpeq_epi8(_mm_max_epu8(from_low, width), width));
    }
    done += run;
    __m128i failed = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(run)), matched);
    left_low = _mm_subs_epu16(left_low, _mm_unpacklo_epi8(failed, zero));
    left_high = _mm_subs_epu16(left_high, _mm_unpackhi_epi8(failed, zero));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(left_low, left_high), zero)) == 0xFFFF) return 0;
  }
  __m128i spent = _mm_packs_epi16(_mm_cmpeq_epi16(left_low, zero), _mm_cmpeq_epi16(left_high, zero));
  return ~static_cast<uint64_t>(_mm_movemask_epi8(spent)) & 0xFFFF;
}

__attribute__((target("avx2"))) uint64_t Test32(const uint8_t* at, std::span<const ChannelSample> samples,
                                               uint32_t budget) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i left_low = _mm256_set1_epi16(static_cast<int16_t>(budget)), left_high = left_low;
  for (size_t done = 0; done < samples.size();) {
    size_t run = RunLength(done, samples.size(), budget);
    __m256i matched = zero;
    for (const ChannelSample& s : samples.subspan(done, run)) {
      __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + s.offset));
      __m256i width = _mm256_set1_epi32(static_cast<int32_t>(s.width));
      __m256i from_low = _mm256_sub_epi8(value, _mm256_set1_epi32(static_cast<int32_t>(s.low)));
      matched = _mm256_sub_epi8(matched, _mm256_cmpeq_epi8(_mm256_max_epu8(from_low, width), width));
    }
    done += run;
    __m256i failed = _mm256_sub_epi8(_mm256_set1_epi8(static_cast<char>(run)), matched);
    left_low = _mm256_subs_epu16(left_low, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(failed)));
    left_high = _mm256_subs_epu16(left_high, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(failed, 1)));
    if (_mm256_testz_si256(_mm256_or_si256(left_low, left_high), _mm256_set1_epi8(-1))) return 0;
  }
  // Packing works within each half: places 0-7 and 16-23, then 8-15 and 24-31.
  __m256i spent = _mm256_packs_epi16(_mm256_cmpeq_epi16(left_low, zero), _mm256_cmpeq_epi16(left_high, zero));
  spent = _mm256_permute4x64_epi64(spent, 0xD8);
  return ~static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(spent))) & 0xFFFFFFFF;
}

__attribute__((target("avx512f,avx512bw"))) uint64_t Test64(const uint8_t* at,
                                                            std::span<const ChannelSample> samples,
                                                            uint32_t budget) {
  const __m512i one = _mm512_set1_epi8(1);
  __m512i left_low = _mm512_set1_epi16(static_cast<int16_t>(budget)), left_high = left_low;
  for (size_t done = 0; done < samples.size();) {
    size_t run = RunLength(done, samples.size(), budget);
    __m512i failed = _mm512_setzero_si512();
    for (const ChannelSample& s : samples.subspan(done, run)) {
      __m512i value = _mm512_loadu_si512(at + s.offset);
      __m512i from_low = _mm512_sub_epi8(value, _mm512_set1_epi32(static_cast<int32_t>(s.low)));
      __mmask64 outside = _mm512_cmpgt_epu8_mask(from_low, _mm512_set1_epi32(static_cast<int32_t>(s.width)));
      failed = _mm512_mask_add_epi8(failed, outside, failed, one);
    }
    done += run;
    left_low = _mm512_subs_epu16(left_low, _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xF, failed, 0)));
    left_high = _mm512_subs_epu16(left_high, _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xF, failed, 1)));
    __m512i left = _mm512_or_si512(left_low, left_high);
    if (_mm512_test_epi16_mask(left, left) == 0) return 0;
  }
  return static_cast<uint64_t>(_mm512_test_epi16_mask(left_low, left_low)) |
         static_cast<uint64_t>(_mm512_test_epi16_mask(left_high, left_high)) << 32;
}

#endif

struct Step {
  size_t places;
  StepTest test;
};

// The steps this processor takes, widest first, down to one place; the
// widest allowed by the scan limit (for tests of each) chosen when asked.
std::array<Step, 4> Steps() {
  std::array<Step, 4> steps{};
  size_t n = 0;
#if defined(__x86_64__)
  const int widest = vision::ScanStepLimit();
  if (widest >= 64 && Cpu().avx512_vbmi) steps[n++] = {64, Test64};
  if (widest >= 32 && Cpu().avx2) steps[n++] = {32, Test32};
  if (widest >= 16) steps[n++] = {16, Test16};
#endif
  steps[n] = {1, TestOne};
  return steps;
}

}  // namespace

void MarkFewMismatches(const uint8_t* plane, size_t first, size_t end, std::span<const ChannelSample> samples,
                       int64_t allowed, uint64_t* alive) {
  if (first >= end) return;
  // Budgets are counted in 16 bits; a search allowing more failures than
  // that (pictures of hundreds of thousands of pixels) is let through.
  if (allowed >= static_cast<int64_t>(samples.size()) || allowed >= 0xFFFF) {
    for (size_t i = first; i < end; ++i) alive[i / 64] |= uint64_t{1} << (i % 64);
    return;
  }
  const auto budget = static_cast<uint32_t>(allowed + 1);
  const std::array<Step, 4> steps = Steps();
  const Step* step = steps.data();
  while (step->places > end) ++step;  // the last step takes one place
  for (size_t i = first; i < end; i += step->places) {
    // The last step ends at `end`, going back over places already marked.
    size_t at = std::min(i, end - step->places);
    uint64_t bits = step->test(plane + at, samples, budget);
    // Steps of 64, 32, 16 or 1 places from a multiple of 64 stay in a word.
    alive[i / 64] |= bits >> (i - at) << (i % 64);
  }
}

}  // namespace quillon::plugins
