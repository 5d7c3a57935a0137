#pragma once

#include <cstdint>

#include "core/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace quillon::platform {

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels of blue, green, red, pad become 48 bytes per step: each
// group of four is packed to twelve bytes, and the four groups are joined
// into three stores. Returns how many pixels it packed.
__attribute__((target("ssse3"))) inline int PackBgrxSsse3(const uint8_t* in, uint8_t* out, int count) {
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i* from = reinterpret_cast<const __m128i*>(in + i * 4);
    __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(from), shuffle);
    __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(from + 1), shuffle);
    __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(from + 2), shuffle);
    __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(from + 3), shuffle);
    __m128i* to = reinterpret_cast<__m128i*>(out + i * 3);
    _mm_storeu_si128(to, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(to + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(to + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
  }
  return i;
}
#endif

// `count` pixels of blue, green, red, pad (32 bits, lowest byte first) as
// blue, green, red.
inline void PackBgrx(const uint8_t* in, uint8_t* out, int count) {
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (Cpu().ssse3) i = PackBgrxSsse3(in, out, count);
#endif
  for (; i < count; ++i) out[i * 3] = in[i * 4], out[i * 3 + 1] = in[i * 4 + 1], out[i * 3 + 2] = in[i * 4 + 2];
}

}  // namespace quillon::platform
