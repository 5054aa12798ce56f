/*
 * Asks the processor once which instruction sets it runs and keeps the answer for every later
 * caller. Off x86-64 each flag stays false, so only plain kernels are picked.
 */
#include "workfiles/kernel_choice.h"

namespace kuvane {

namespace {

KernelInstructions Find() {
  KernelInstructions has;
#if defined(__x86_64__)
  __builtin_cpu_init();
  has.sse2 = __builtin_cpu_supports("sse2");
  has.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
  has.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("bmi2");
#endif
  return has;
}

}  // namespace

const KernelInstructions& ProcessorKernelInstructions() {
  // Set on the first call; threads arriving meanwhile wait for it.
  static const KernelInstructions has = Find();
  return has;
}

}  // namespace kuvane
