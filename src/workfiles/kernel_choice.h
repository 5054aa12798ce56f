#pragma once

// A family of kernels (the block scans of the conversions, the line scans of the line passes)
// has a plain kernel built everywhere and, on x86-64, one kernel a file for SSE2, AVX2 and
// AVX-512, each file compiled for its instructions (cmake/Kernels.cmake). Which of them this
// processor runs is decided here, once for every family.

#include <vector>

namespace kuvane {

// A family's kernels beyond the plain one; null where the build leaves one out.
template <typename Kernel>
struct WiderKernels {
  const Kernel* sse2 = nullptr;
  const Kernel* avx2 = nullptr;
  const Kernel* avx512 = nullptr;
};

// Whether this processor runs all the instructions that the file of each wider kernel is
// compiled for.
struct KernelInstructions {
  bool sse2 = false;
  bool avx2 = false;    // AVX2, BMI2, POPCNT
  bool avx512 = false;  // AVX-512 F and BW, BMI2
};
const KernelInstructions& ProcessorKernelInstructions();

// The plain kernel, then each wider one that this processor runs, the widest last.
template <typename Kernel>
std::vector<const Kernel*> KernelsThisProcessorRuns(const Kernel& plain,
                                                    const WiderKernels<Kernel>& wider) {
  const KernelInstructions& has = ProcessorKernelInstructions();
  std::vector<const Kernel*> kernels = {&plain};
  if (wider.sse2 != nullptr && has.sse2) kernels.push_back(wider.sse2);
  if (wider.avx2 != nullptr && has.avx2) kernels.push_back(wider.avx2);
  if (wider.avx512 != nullptr && has.avx512) kernels.push_back(wider.avx512);
  return kernels;
}

}  // namespace kuvane
