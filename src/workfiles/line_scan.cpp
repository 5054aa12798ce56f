#include "workfiles/line_scan.h"

#include <vector>

namespace kuvane {

namespace {

std::vector<const LineScanKernel*> FindKernels() {
  std::vector<const LineScanKernel*> kernels = {&kPlainLineScanKernel};
#if defined(KUVANE_SSE2_LINE_SCAN)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) kernels.push_back(&kSse2LineScanKernel);
#endif
#if defined(KUVANE_AVX2_LINE_SCAN)
  // Its file is compiled for all three.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt")) {
    kernels.push_back(&kAvx2LineScanKernel);
  }
#endif
#if defined(KUVANE_AVX512_LINE_SCAN)
  // Its file is compiled for these three and no more.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("bmi2")) {
    kernels.push_back(&kAvx512LineScanKernel);
  }
#endif
  return kernels;
}

}  // namespace

std::span<const LineScanKernel* const> AvailableLineScanKernels() {
  static const std::vector<const LineScanKernel*> kernels = FindKernels();
  return kernels;
}

const LineScanKernel& FastestLineScanKernel() { return *AvailableLineScanKernels().back(); }

}  // namespace kuvane
