#pragma once

// What a family of kernels must offer, checked against the processor on its own terms: the plain
// kernel first, SSE2 on every x86-64, then each wider kernel where the processor runs all that
// its file is compiled for.

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

namespace kuvane::testing {

// The names of the kernels this processor runs, the narrowest first, as the processor itself
// tells.
inline std::vector<std::string_view> KernelNamesOfThisProcessor() {
  std::vector<std::string_view> names = {"plain"};
#if defined(__x86_64__)
  names.push_back("sse2");
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt")) {
    names.push_back("avx2");
  }
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("bmi2")) {
    names.push_back("avx512");
  }
#endif
  return names;
}

template <typename Kernel>
void ExpectTheKernelsOfThisProcessor(std::span<const Kernel* const> kernels) {
  const std::vector<std::string_view> names = KernelNamesOfThisProcessor();
  ASSERT_EQ(kernels.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(kernels[k]->name, names[k]);
}

}  // namespace kuvane::testing
