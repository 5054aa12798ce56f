#include "simd/kernel_choice.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "simd/block_kernel.h"
#include "simd/line_scan.h"

namespace kuvane {

namespace {

constexpr InstructionSet kSets[] = {InstructionSet::Plain, InstructionSet::Sse2,
                                    InstructionSet::Avx2, InstructionSet::Avx512};

KernelInstructions Find() {
  KernelInstructions has;
#if defined(KUVANE_X86_KERNELS)
  __builtin_cpu_init();
  has.sse2 = __builtin_cpu_supports("sse2");
  has.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
  has.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("bmi2");
#endif
  return has;
}

KernelChoice ChoiceFromEnvironment() {
  KernelChoice choice =
      ChooseInstructionSet(std::getenv("KUVANE_KERNEL"), ProcessorKernelInstructions());
  // Prefixed with the program's name, as its other messages are.
  if (!choice.refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, choice.refusal.c_str());
  }
  return choice;
}

constexpr KernelFamily<BlockKernel> kBlockKernels = {
#if defined(KUVANE_X86_KERNELS)
    &kPlainBlockKernel, &kSse2BlockKernel, &kAvx2BlockKernel, &kAvx512BlockKernel};
#else
    &kPlainBlockKernel};
#endif

constexpr KernelFamily<LineScanKernel> kLineScanKernels = {
#if defined(KUVANE_X86_KERNELS)
    &kPlainLineScanKernel, &kSse2LineScanKernel, &kAvx2LineScanKernel, &kAvx512LineScanKernel};
#else
    &kPlainLineScanKernel};
#endif

}  // namespace

std::string_view InstructionSetName(InstructionSet set) {
  switch (set) {
    case InstructionSet::Plain:
      return "plain";
    case InstructionSet::Sse2:
      return "sse2";
    case InstructionSet::Avx2:
      return "avx2";
    case InstructionSet::Avx512:
      return "avx512";
  }
  return "plain";
}

const KernelInstructions& ProcessorKernelInstructions() {
  static const KernelInstructions has = Find();
  return has;
}

bool Runs(const KernelInstructions& has, InstructionSet set) {
  switch (set) {
    case InstructionSet::Plain:
      return true;
    case InstructionSet::Sse2:
      return has.sse2;
    case InstructionSet::Avx2:
      return has.avx2;
    case InstructionSet::Avx512:
      return has.avx512;
  }
  return false;
}

InstructionSet WidestInstructionSet(const KernelInstructions& has) {
  InstructionSet widest = InstructionSet::Plain;
  for (const InstructionSet set : kSets) {
    if (Runs(has, set)) widest = set;
  }
  return widest;
}

KernelChoice ChooseInstructionSet(const char* requested, const KernelInstructions& has) {
  const InstructionSet widest = WidestInstructionSet(has);
  if (requested == nullptr || *requested == '\0') return {widest, ""};
  const std::string_view name = requested;
  const std::string fallback = "; the kernel chosen for this processor, " +
                               std::string(InstructionSetName(widest)) + ", is used";
  for (const InstructionSet set : kSets) {
    if (name != InstructionSetName(set)) continue;
    if (Runs(has, set)) return {set, ""};
    return {widest, "KUVANE_KERNEL=" + std::string(name) + ": this processor cannot run the " +
                        std::string(name) + " kernel" + fallback};
  }
  return {widest, "KUVANE_KERNEL=" + std::string(name) +
                      ": no such kernel (plain, sse2, avx2 or avx512)" + fallback};
}

InstructionSet ChosenInstructionSet() {
  static const InstructionSet set = ChoiceFromEnvironment().set;
  return set;
}

std::span<const BlockKernel* const> AvailableBlockKernels() {
  static const std::vector<const BlockKernel*> kernels = kBlockKernels.ThisProcessorRuns();
  return kernels;
}

const BlockKernel& ChosenBlockKernel() {
  static const BlockKernel& kernel = *kBlockKernels.Of(ChosenInstructionSet());
  return kernel;
}

std::span<const LineScanKernel* const> AvailableLineScanKernels() {
  static const std::vector<const LineScanKernel*> kernels = kLineScanKernels.ThisProcessorRuns();
  return kernels;
}

const LineScanKernel& ChosenLineScanKernel() {
  static const LineScanKernel& kernel = *kLineScanKernels.Of(ChosenInstructionSet());
  return kernel;
}

}  // namespace kuvane
