#include "convert/block_kernel.h"

#include <vector>

namespace kuvane {

namespace {

std::vector<const BlockKernel*> FindKernels() {
  std::vector<const BlockKernel*> kernels = {&kPlainBlockKernel};
#if defined(KUVANE_SSE2_KERNEL)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) kernels.push_back(&kSse2BlockKernel);
#endif
#if defined(KUVANE_AVX2_KERNEL)
  // Its file is compiled for all three.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt")) {
    kernels.push_back(&kAvx2BlockKernel);
  }
#endif
#if defined(KUVANE_AVX512_KERNEL)
  // Its file is compiled for these three and no more.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("bmi2")) {
    kernels.push_back(&kAvx512BlockKernel);
  }
#endif
  return kernels;
}

}  // namespace

std::span<const BlockKernel* const> AvailableBlockKernels() {
  static const std::vector<const BlockKernel*> kernels = FindKernels();
  return kernels;
}

const BlockKernel& FastestBlockKernel() { return *AvailableBlockKernels().back(); }

}  // namespace kuvane
