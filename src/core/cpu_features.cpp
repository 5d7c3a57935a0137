#include "core/cpu_features.h"

namespace quillon {
namespace {

CpuFeatures Detect() {
  CpuFeatures cpu;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  cpu.ssse3 = __builtin_cpu_supports("ssse3");
  cpu.avx2 = __builtin_cpu_supports("avx2");
  cpu.avx512_vbmi = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#endif
  return cpu;
}

}  // namespace

const CpuFeatures& Cpu() {
  static const CpuFeatures cpu = Detect();
  return cpu;
}

}  // namespace quillon
