#pragma once

namespace quillon {

// The vector instructions this processor has, asked once for the whole
// program: every loop with a wider path takes it only when this says so.
// All false on a processor of another family.
struct CpuFeatures {
  bool ssse3 = false;
  bool avx2 = false;
  // Byte permutes over 64 bytes (AVX-512 BW and VBMI).
  bool avx512_vbmi = false;
};

CpuFeatures Cpu();

// From now on Cpu() reports only what `allowed` has as well, so that tests
// can take the narrower paths on a processor with wider ones.
void LimitCpu(const CpuFeatures& allowed);

}  // namespace quillon
