#pragma once

// Which kernels this processor runs, and which of them a run uses: decided here, once for every
// family.

#include <string>
#include <vector>

#include "simd/kernels.h"

namespace kuvane {

// Whether this processor runs all the instructions that each wider kernel is compiled for; all
// false where the build has no wider kernels.
struct KernelInstructions {
  bool sse2 = false;
  bool avx2 = false;    // AVX2, BMI2, POPCNT
  bool avx512 = false;  // AVX-512 F and BW, BMI2
};
const KernelInstructions& ProcessorKernelInstructions();

bool Runs(const KernelInstructions& has, InstructionSet set);
// The widest set that `has` runs.
InstructionSet WidestInstructionSet(const KernelInstructions& has);

struct KernelChoice {
  InstructionSet set = InstructionSet::Plain;
  std::string refusal;  // why `requested` was not taken, as one line; empty when it was
};
// The set a run uses when KUVANE_KERNEL is `requested` (null or empty: not set) on a processor
// that runs `has`.
KernelChoice ChooseInstructionSet(const char* requested, const KernelInstructions& has);

// A family's kernels, one for each instruction set; null where the build leaves one out.
template <typename Kernel>
struct KernelFamily {
  const Kernel* plain = nullptr;
  const Kernel* sse2 = nullptr;
  const Kernel* avx2 = nullptr;
  const Kernel* avx512 = nullptr;

  const Kernel* Of(InstructionSet set) const {
    switch (set) {
      case InstructionSet::Plain:
        return plain;
      case InstructionSet::Sse2:
        return sse2;
      case InstructionSet::Avx2:
        return avx2;
      case InstructionSet::Avx512:
        return avx512;
    }
    return plain;
  }
  // The plain kernel, then each wider one that this processor runs, the widest last.
  std::vector<const Kernel*> ThisProcessorRuns() const {
    std::vector<const Kernel*> kernels;
    for (const InstructionSet set : {InstructionSet::Plain, InstructionSet::Sse2,
                                     InstructionSet::Avx2, InstructionSet::Avx512}) {
      if (Of(set) != nullptr && Runs(ProcessorKernelInstructions(), set)) {
        kernels.push_back(Of(set));
      }
    }
    return kernels;
  }
};

}  // namespace kuvane
