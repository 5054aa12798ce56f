// The one choice of kernels a run makes: what KUVANE_KERNEL may ask for on processors that run
// more or less, and both families following the choice of this very process.

#include "simd/kernel_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel_order.h"
#include "simd/block_kernel.h"
#include "simd/line_scan.h"

namespace kuvane {
namespace {

TEST(KernelChoice, TakesAKernelTheProcessorRunsAndRefusesAnyOther) {
  const KernelInstructions all{true, true, true};
  const KernelInstructions no_avx512{true, true, false};
  const KernelInstructions baseline{true, false, false};
  const KernelInstructions none{};
  struct Case {
    const char* requested;
    KernelInstructions has;
    InstructionSet set;
    std::string_view refusal_part;  // empty: taken without a word
  };
  const Case cases[] = {
      {nullptr, all, InstructionSet::Avx512, ""},
      {nullptr, no_avx512, InstructionSet::Avx2, ""},
      {nullptr, baseline, InstructionSet::Sse2, ""},
      {nullptr, none, InstructionSet::Plain, ""},
      {"", no_avx512, InstructionSet::Avx2, ""},
      {"plain", all, InstructionSet::Plain, ""},
      {"plain", none, InstructionSet::Plain, ""},
      {"sse2", all, InstructionSet::Sse2, ""},
      {"avx2", all, InstructionSet::Avx2, ""},
      {"avx512", all, InstructionSet::Avx512, ""},
      {"avx512", no_avx512, InstructionSet::Avx2,
       "KUVANE_KERNEL=avx512: this processor cannot run the avx512 kernel; the kernel chosen for "
       "this processor, avx2, is used"},
      {"avx2", baseline, InstructionSet::Sse2, "cannot run the avx2 kernel"},
      {"sse2", none, InstructionSet::Plain, "cannot run the sse2 kernel"},
      {"AVX2", all, InstructionSet::Avx512,
       "KUVANE_KERNEL=AVX2: no such kernel (plain, sse2, avx2 or avx512); the kernel chosen for "
       "this processor, avx512, is used"},
      {"avx", no_avx512, InstructionSet::Avx2, "no such kernel"},
      {"sse2 ", all, InstructionSet::Avx512, "no such kernel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested == nullptr ? "(unset)" : c.requested);
    const KernelChoice choice = ChooseInstructionSet(c.requested, c.has);
    EXPECT_EQ(choice.set, c.set);
    if (c.refusal_part.empty()) {
      EXPECT_EQ(choice.refusal, "");
    } else {
      EXPECT_NE(choice.refusal.find(c.refusal_part), std::string::npos) << choice.refusal;
      EXPECT_EQ(choice.refusal.find('\n'), std::string::npos);
    }
  }
}

// The test programs run under several values of KUVANE_KERNEL (tests/simd/CMakeLists.txt): both
// families use the kernel it names where this processor runs it, else the widest.
TEST(KernelChoice, BothFamiliesUseTheKernelOfTheEnvironment) {
  const std::vector<std::string_view> runs = testing::KernelNamesOfThisProcessor();
  const char* requested = std::getenv("KUVANE_KERNEL");
  std::string_view expected = runs.back();
  if (requested != nullptr && std::find(runs.begin(), runs.end(), requested) != runs.end()) {
    expected = requested;
  }
  EXPECT_EQ(InstructionSetName(ChosenInstructionSet()), expected);
  EXPECT_EQ(ChosenBlockKernel().name, expected);
  EXPECT_EQ(ChosenLineScanKernel().name, expected);
  // A kernel forced is only chosen; every kernel the processor runs is still offered.
  testing::ExpectTheKernelsOfThisProcessor(AvailableBlockKernels());
  testing::ExpectTheKernelsOfThisProcessor(AvailableLineScanKernels());
}

}  // namespace
}  // namespace kuvane
