#include "core/cpu_features.h"

#include <atomic>

namespace quillon {
namespace {

constexpr unsigned kSsse3 = 1, kAvx2 = 2, kAvx512Vbmi = 4;

unsigned Bits(const CpuFeatures& cpu) {
  return (cpu.ssse3 ? kSsse3 : 0u) | (cpu.avx2 ? kAvx2 : 0u) | (cpu.avx512_vbmi ? kAvx512Vbmi : 0u);
}

unsigned Detect() {
  CpuFeatures cpu;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  cpu.ssse3 = __builtin_cpu_supports("ssse3");
  cpu.avx2 = __builtin_cpu_supports("avx2");
  cpu.avx512_vbmi = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#endif
  return Bits(cpu);
}

std::atomic<unsigned> g_allowed{~0u};

}  // namespace

CpuFeatures Cpu() {
  static const unsigned detected = Detect();
  const unsigned bits = detected & g_allowed.load(std::memory_order_relaxed);
  return {(bits & kSsse3) != 0, (bits & kAvx2) != 0, (bits & kAvx512Vbmi) != 0};
}

void LimitCpu(const CpuFeatures& allowed) { g_allowed.store(Bits(allowed), std::memory_order_relaxed); }

}  // namespace quillon
